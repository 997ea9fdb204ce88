#ifndef SETTINGSKEYS_H
#define SETTINGSKEYS_H

#include <QString>
#include <QVariant>
#include <QVector>

// Every key of the settings store ("ip.ini") with its type and default: the
// one table that the program reads, and that the scene's view of the store
// (SettingsPropertyMap) publishes as properties named by the table's `name`
// column.
namespace SettingsKey {
inline const char* const Language = "main/language";
inline const char* const Theme = "main/theme";
inline const char* const Geometry = "main/geometry";
inline const char* const WindowState = "main/window_state";
inline const char* const DeviceIp = "net/ip";
inline const char* const MelodyLevel = "kar/volume";
inline const char* const CapitalizeArtists = "view/capitalizeArtists";
inline const char* const FavouriteSectionVisible = "favourite/sectionVisible";
inline const char* const SongViewSortBy = "songview/sortBy";
inline const char* const QueueSectionVisible = "reserv/sectionVisible";
inline const char* const BlacklistSectionVisible = "blacklist/sectionVisible";
inline const char* const BlacklistSortBy = "blacklist/sortBy";
inline const char* const Top100SectionVisible = "top100/sectionVisible";
inline const char* const BackgroundAudioSectionVisible = "multicast/sectionVisible";
inline const char* const BackgroundAudioRandom = "multicast/random";
inline const char* const BackgroundAudioVolume = "multicast/volume";
inline const char* const RightPanelWidth = "rpanel/width";
inline const char* const RequestsSectionVisible = "requests/sectionVisible";
inline const char* const GuestsEnabled = "guests/enabled";
inline const char* const GuestsListen = "guests/listen";
inline const char* const GuestsCode = "guests/code";
inline const char* const QueueRotation = "queue/rotation";
inline const char* const QueueLastSinger = "queue/lastSinger";
inline const char* const SearchPopularity = "search/popularity";
} // namespace SettingsKey

// Where the guests' page listens unless "guests/listen" says otherwise:
// every IPv4 interface, since the guests' phones are on the room's network.
inline const char* const DefaultGuestsListen = "0.0.0.0:8080";

// The device address used when "net/ip" is absent or not an address.  Any
// fixed private address will do: a device usually sits behind a home router.
inline const char* const DefaultDeviceIp = "192.168.1.100";

struct SettingsKeyInfo {
    QString key;           // the INI key
    QString name;          // the scene's property name
    int type;              // the QMetaType of the value
    QVariant defaultValue; // invalid: no default
};

// The whole table, in a fixed order.
const QVector<SettingsKeyInfo>& settingsKeys();

// The row of one key or of one scene name; null for unknown ones.
const SettingsKeyInfo* settingsKeyInfo(const QString& key);
const SettingsKeyInfo* settingsKeyByName(const QString& name);

// The default of one key; an invalid QVariant for keys without a default
// ("main/geometry") and for unknown keys.  The language's default is the
// fixed Russian of older stores; KarSettings::read puts the system's
// language in its place on a first start.
QVariant settingsDefault(const QString& key);

#endif // SETTINGSKEYS_H
