#ifndef TAGTEXT_H
#define TAGTEXT_H

#include <QString>

#include <taglib/tstring.h>

// Text of an audio file's tag as a QString.  Many players of the device's
// home market wrote Cyrillic tags as 8-bit text in Windows code page 1251,
// which TagLib hands over as Latin-1.  Such text is read back as CP1251
// when it looks like it (looksLikeCp1251); real Latin-1 text, with its
// accented letters inside Latin words ("Beyoncé", "Déjà vu"), is kept.
// Text that really is wide is taken as it is.
QString toQString(const TagLib::String &text);

// True when 8-bit tag bytes read as Latin-1 are rather Cyrillic words in
// CP1251: there is a word of at least two letters of CP1251's Cyrillic
// range, and no word mixes such letters with Latin ones.  In Latin-1 the
// same bytes are accented letters, which stand inside Latin words.
bool looksLikeCp1251(const QByteArray &bytes);

#endif // TAGTEXT_H
