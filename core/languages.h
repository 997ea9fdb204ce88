#ifndef LANGUAGES_H
#define LANGUAGES_H

#include <QLocale>

// The user-interface languages the program offers, by their numbers in
// Qt's QLocale::Language enumeration: the numbers are what "main/language"
// stores and what the settings dialog reports.  The source texts are
// English; Russian comes from the translation catalogue.
namespace AppLanguage {
constexpr unsigned Russian = QLocale::Russian;
constexpr unsigned English = QLocale::English;

constexpr bool isOffered(unsigned language)
{
    return language == Russian || language == English;
}

// The language of a first start: Russian for a Russian locale, English for
// any other.
inline unsigned forLocale(const QLocale& locale)
{
    return locale.language() == QLocale::Russian ? Russian : English;
}
} // namespace AppLanguage

#endif // LANGUAGES_H
