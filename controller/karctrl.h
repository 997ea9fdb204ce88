#ifndef KARCTRL_H
#define KARCTRL_H

#include "karconnection.h"
#include "karplayback.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class KarBlackList;
class DeviceChoice;
class KarConnection;
class KarDialogs;
class GuestSession;
class KarRequests;
class KarPlayback;
class KarQueue;
class KarSearch;
class KarStatistics;
class KarSettings;
class KarSingers;
class MediaDB;
class QueueModel;
class QueueUndo;
class SongModel;
class VynDeviceControl;

// The controller's root: the one object the scene reaches ("karctrl").  It
// owns the device adapter and the catalogue adapter and the parts, each
// with one job:
//   connection  the device's and the catalogue's states as one application
//               state, the device address, the progress of a download or
//               an index build, and the errors of the device and the
//               catalogue;
//   playback    playing songs;
//   queue       the device's queue: its commands, its undo steps,
//               the order in which the others follow its reports, and the
//               wait before each queued song;
//   statistics  the song counter, the newest song's date and the top list;
//   songSearch  searches, the catalogue list and song look-ups;
//   blackList   the black list, kept the same on the device, in the
//               catalogue filter and in its model;
//   singers     who sings each queue entry, and fair rotation;
//   guests      the guests' requests from their phones (made with the
//               settings, which keep its switch, address and room code).
// The undo and redo steps of the queue belong to the queue part
// and are published here as "queueUndo"; the devices a search of the
// network found, when several answered, as "devices".
// The preferences of the settings dialog (device address, melody level,
// capital artist names) live in the settings store: whoever writes them
// there, the controller follows the store's settingChanged and hands the
// values to the parts and the models, not through the scene.  The device
// address is the connection part's own: it follows the store itself.
//
// The scene reaches each part as a property of this object
// ("karctrl.queue.add(...)", "karctrl.connection.state") and binds to
// the part's own properties and signals; the search part is published as
// "songSearch".  Nothing of a part is relayed here: main shows the
// connection part's errorOccurred, the window title reads its state and
// progress.  What stays here is what no one part owns: the parts
// themselves, the settings and dialogs wiring, the preferences (melody
// level, capital artist names), the window title, start(), the questions
// to the user, the comments import, the guests and the devices found.
//
// The device is the authority: commands are sent and forgotten, and what
// the scene shows changes only when the device reports back.
class KarCtrl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int melodyLevel READ melodyLevel WRITE setMelodyLevel NOTIFY melodyLevelChanged)
    Q_PROPERTY(bool capitalizeArtists READ capitalizeArtists WRITE setCapitalizeArtists NOTIFY
                   capitalizeArtistsChanged)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY windowTitleChanged)
    Q_PROPERTY(KarConnection* connection READ connection CONSTANT)
    Q_PROPERTY(KarPlayback* playback READ playback CONSTANT)
    Q_PROPERTY(KarQueue* queue READ queue CONSTANT)
    Q_PROPERTY(KarStatistics* statistics READ statistics CONSTANT)
    Q_PROPERTY(KarSearch* songSearch READ songSearch CONSTANT)
    Q_PROPERTY(KarBlackList* blackList READ blackList CONSTANT)
    Q_PROPERTY(KarSingers* singers READ singers CONSTANT)
    Q_PROPERTY(GuestSession* guests READ guests NOTIFY guestsChanged)
    Q_PROPERTY(QueueUndo* queueUndo READ queueUndo CONSTANT)
    Q_PROPERTY(DeviceChoice* devices READ devices CONSTANT)

public:
    // The catalogue files, the index cache and the singers of the evening
    // live in dataFolder, which the program decides once.
    explicit KarCtrl(const QString& dataFolder, QObject* parent = nullptr);
    ~KarCtrl() override;

    // Accessors for main; the scene reaches the models as context properties.
    SongModel* songModel() const;
    QueueModel* queueModel() const;
    SongModel* blackListModel() const;
    VynDeviceControl* device() const;
    void setSettings(KarSettings* settings);
    // The questions of confirm() and askForUserName(); without them every
    // question is answered no.
    void setDialogs(KarDialogs* dialogs);
    // The plain window title, which windowTitle() decorates.
    void setTitleText(const QString& title);

    // The comments import: reads "number;comment" lines from an older
    // comments file and emits importComments.  The program knows no place
    // for such a file, so start() imports nothing.
    void syncOldComments(const QString& path);

    KarConnection* connection() const;
    KarPlayback* playback() const;
    KarQueue* queue() const;
    KarStatistics* statistics() const;
    KarSearch* songSearch() const;
    KarBlackList* blackList() const;
    KarSingers* singers() const;
    // Null until the settings are set.
    KarRequests* requests() const;
    GuestSession* guests() const;
    QueueUndo* queueUndo() const;
    DeviceChoice* devices() const;

    int melodyLevel() const;
    bool capitalizeArtists() const;
    // The plain title, or with the state, the player or a progress in
    // parentheses: whichever of them changed last.
    QString windowTitle() const;

public slots:
    // Called once by main: takes up the stored preferences and starts the
    // connection.  False when there is no usable device address at all.
    bool start();

    void setMelodyLevel(int v);
    void setCapitalizeArtists(bool v);

    bool confirm(const QString& question);
    QVariantMap askForUserName(const QString& question);

signals:
    void melodyLevelChanged(int level);
    void capitalizeArtistsChanged(bool capitalize);
    void importComments(const QVariantMap& comments);
    void windowTitleChanged(const QString& title);
    void guestsChanged();

private:
    void setWindowTitle(const QString& title);
    QVariant setting(const char* key) const;
    void followSetting(const QString& key);
    void applyMelodyLevel(int v);
    void applyCapitalizeArtists(bool v);

    std::unique_ptr<VynDeviceControl> m_device;
    std::unique_ptr<MediaDB> m_media;
    std::unique_ptr<KarConnection> m_connection;
    std::unique_ptr<DeviceChoice> m_devices;
    std::unique_ptr<KarSearch> m_search;
    std::unique_ptr<KarQueue> m_queue;
    std::unique_ptr<KarPlayback> m_playback;
    std::unique_ptr<KarStatistics> m_statistics;
    std::unique_ptr<KarBlackList> m_blackList;
    std::unique_ptr<KarSingers> m_singers;
    std::unique_ptr<KarRequests> m_requests;
    KarSettings* m_settings = nullptr;
    KarDialogs* m_dialogs = nullptr;
    int m_melodyLevel = 0;
    bool m_capitalizeArtists = false;
    QString m_titleText;
    QString m_windowTitle;
};

#endif // KARCTRL_H
