#ifndef TAGTEXT_H
#define TAGTEXT_H

#include <QString>

#include <taglib/tstring.h>

// Text of an audio file's tag as a QString.  Many players of the device's
// home market wrote Cyrillic tags as 8-bit text in Windows code page 1251,
// which TagLib hands over as Latin-1; such text is read back as CP1251.
// Text that really is wide is taken as it is.
QString toQString(const TagLib::String &text);

#endif // TAGTEXT_H
