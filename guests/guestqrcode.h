#ifndef GUESTQRCODE_H
#define GUESTQRCODE_H

// The QR code of the page's address, made by libqrencode, as a square of
// modules the scene draws itself: width modules a side, row after row, "1"
// dark and "0" light.
#include <QString>

struct GuestQrCode {
    int width = 0; // 0: the text could not be encoded
    QString modules;
};

GuestQrCode encodeQrCode(const QString& text);

#endif // GUESTQRCODE_H
