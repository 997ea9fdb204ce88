// Tag text conversion for the playlist.

#include "tagtext.h"

#include <QByteArray>
#include <QTextCodec>

#include <string>

QString toQString(const TagLib::String &text)
{
    if (!text.isLatin1())
        return QString::fromStdWString(text.toWString());

    // Every character fits in one byte: these are the bytes the tag stored.
    const std::string bytes = text.to8Bit(false);
    const QByteArray raw(bytes.data(), static_cast<int>(bytes.size()));
    if (QTextCodec *codec = QTextCodec::codecForName("CP1251"))
        return codec->toUnicode(raw);
    return QString::fromLatin1(raw);
}
