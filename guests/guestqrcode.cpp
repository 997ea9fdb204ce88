// QR encoding of the page's address through libqrencode.
#include "guestqrcode.h"

#include <qrencode.h>

GuestQrCode encodeQrCode(const QString& text)
{
    GuestQrCode code;
    const QByteArray utf8 = text.toUtf8();
    // Medium error correction: a phone reads it off a laptop screen at an
    // angle, with glare.
    QRcode* qr = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!qr)
        return code;
    code.width = qr->width;
    code.modules.reserve(qr->width * qr->width);
    for (int i = 0; i < qr->width * qr->width; ++i)
        code.modules.append((qr->data[i] & 1) ? QLatin1Char('1') : QLatin1Char('0'));
    QRcode_free(qr);
    return code;
}
