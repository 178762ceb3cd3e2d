#pragma once

#include <QString>

class QWidget;

namespace qx {

// Saves the widget as drawn (without the window frame) to an image file, for the documentation.
// Returns false when the file cannot be written.
bool saveScreenshot(QWidget *widget, const QString &path);

} // namespace qx
