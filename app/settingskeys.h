#ifndef SETTINGSKEYS_H
#define SETTINGSKEYS_H

#include <QString>
#include <QVariant>
#include <QVector>

// Every key of the settings store ("ip.ini") with its default.  Both the
// program and the scene use these names; the scene spells them out itself,
// so a key must never be renamed here alone.
namespace SettingsKey {
inline const char* const Language = "main/language";
inline const char* const Theme = "main/theme";
inline const char* const Geometry = "main/geometry";
inline const char* const WindowState = "main/window_state";
inline const char* const DeviceIp = "net/ip";
inline const char* const Volume = "kar/volume";
inline const char* const CapitalizeArtists = "view/capitalizeArtists";
inline const char* const FavouriteSectionVisible = "favourite/sectionVisible";
inline const char* const SongViewSortBy = "songview/sortBy";
inline const char* const ReservSectionVisible = "reserv/sectionVisible";
inline const char* const BlacklistSectionVisible = "blacklist/sectionVisible";
inline const char* const BlacklistSortBy = "blacklist/sortBy";
inline const char* const Top100SectionVisible = "top100/sectionVisible";
inline const char* const MulticastSectionVisible = "multicast/sectionVisible";
inline const char* const MulticastRandom = "multicast/random";
inline const char* const MulticastVolume = "multicast/volume";
inline const char* const RightPanelWidth = "rpanel/width";
} // namespace SettingsKey

// Language numbers of QLocale::Language that the program offers.
constexpr unsigned LanguageRussian = 96;
constexpr unsigned LanguageEnglish = 31;

// The device address used when "net/ip" is absent or not an address.  Any
// fixed private address will do: a device usually sits behind a home router.
inline const char* const DefaultDeviceIp = "192.168.1.100";

struct SettingsKeyInfo {
    QString key;
    QVariant defaultValue; // invalid: no default
};

// The whole table, in a fixed order.
const QVector<SettingsKeyInfo>& settingsKeys();

// The default of one key; an invalid QVariant for keys without a default
// ("main/geometry") and for unknown keys.
QVariant settingsDefault(const QString& key);

#endif // SETTINGSKEYS_H
