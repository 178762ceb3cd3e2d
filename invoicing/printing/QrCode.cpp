/*
 * Encodes the text as UTF-8 bytes with libqrencode and paints the resulting module matrix into a
 * greyscale image.
 */
#include "invoicing/printing/QrCode.h"

#include <QPainter>
#include <memory>
#include <qrencode.h>

namespace qx {

QImage qrCodeImage(const QString &text, int pixelsPerModule)
{
    const QByteArray bytes = text.toUtf8();
    // The custom deleter releases the code on every return, including the early one below.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || pixelsPerModule < 1)
        return {};
    constexpr int quiet = 4;
    const int modules = code->width + 2 * quiet;
    QImage image(modules * pixelsPerModule, modules * pixelsPerModule, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Only the lowest bit of a module byte is its colour, 1 for black; the other bits describe its
    // role.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + quiet) * pixelsPerModule, (y + quiet) * pixelsPerModule, pixelsPerModule,
                                 pixelsPerModule, Qt::black);
    return image;
}

} // namespace qx
