#pragma once

#include <QSize>

class QWidget;

namespace qx {

// The smallest screen a window must work on: a laptop's 1366 × 768, less the window's title
// bar and the desktop's panel.
constexpr QSize SmallestScreen{1366, 768 - 68};

// Sizes a window to the size it wants, or less when the screen it opens on is smaller; never
// below what its layout needs.
void fitToScreen(QWidget *window, QSize wanted);

} // namespace qx
