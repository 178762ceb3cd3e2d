#pragma once

#include <QImage>
#include <QString>

namespace qx {

// A QR code (ISO/IEC 18004) of a text, drawn black on white with the four-module quiet zone,
// each module a square of the given pixels (the printout scales the picture, so modules are
// drawn large enough to stay sharp). Made with libqrencode; a null image when the text cannot
// be encoded.
QImage qrCodeImage(const QString &text, int pixelsPerModule = 8);

} // namespace qx
