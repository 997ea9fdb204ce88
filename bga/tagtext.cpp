// Tag text conversion for the playlist.

#include "tagtext.h"

#include <QByteArray>
#include <QTextCodec>

#include <string>

namespace {

// A Cyrillic letter in CP1251: А to я, and Ё ё, Ђ Ѓ ѓ Љ Њ Ќ Ћ Џ ђ љ њ ќ ћ
// џ Ў ў Ј Ґ Є Ї І і ґ є ј Ѕ ѕ ї.
bool isCp1251Cyrillic(unsigned char c)
{
    if (c >= 0xC0)
        return true;
    switch (c) {
    case 0x80:
    case 0x81:
    case 0x83:
    case 0x8A:
    case 0x8C:
    case 0x8D:
    case 0x8E:
    case 0x8F:
    case 0x90:
    case 0x9A:
    case 0x9C:
    case 0x9D:
    case 0x9E:
    case 0x9F:
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA5:
    case 0xA8:
    case 0xAA:
    case 0xAF:
    case 0xB2:
    case 0xB3:
    case 0xB4:
    case 0xB8:
    case 0xBA:
    case 0xBC:
    case 0xBE:
    case 0xBF:
        return true;
    default:
        return false;
    }
}

bool isAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

bool looksLikeCp1251(const QByteArray &bytes)
{
    bool cyrillicWord = false;
    int cyrillic = 0;
    int latin = 0;
    // One position past the end closes the last word.
    for (int i = 0; i <= bytes.size(); ++i) {
        const unsigned char c = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
        if (isCp1251Cyrillic(c)) {
            ++cyrillic;
        } else if (isAsciiLetter(c)) {
            ++latin;
        } else {
            if (cyrillic > 0 && latin > 0)
                return false; // an accented letter inside a Latin word
            cyrillicWord = cyrillicWord || cyrillic >= 2;
            cyrillic = 0;
            latin = 0;
        }
    }
    return cyrillicWord;
}

QString toQString(const TagLib::String &text)
{
    if (!text.isLatin1())
        return QString::fromStdWString(text.toWString());

    // Every character fits in one byte: these are the bytes the tag stored.
    const std::string bytes = text.to8Bit(false);
    const QByteArray raw(bytes.data(), static_cast<int>(bytes.size()));
    if (looksLikeCp1251(raw)) {
        if (QTextCodec *codec = QTextCodec::codecForName("CP1251"))
            return codec->toUnicode(raw);
    }
    return QString::fromLatin1(raw);
}
