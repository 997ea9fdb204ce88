// KarCtrl: the root that owns the adapters and the parts, publishes them
// to the scene, carries the preferences the scene edits and keeps the
// window title.
#include "karctrl.h"

#include "karblacklist.h"
#include "karconnection.h"
#include "karrequests.h"
#include "guestsession.h"
#include "devicechoice.h"
#include "kardialogs.h"
#include "karplayback.h"
#include "karqueue.h"
#include "karsearch.h"
#include "karsettings.h"
#include "karsingers.h"
#include "karstatistics.h"
#include "playerstatus.h"
#include "queueundo.h"
#include "mediadb.h"
#include "queuemodel.h"
#include "settingskeys.h"
#include "songmodel.h"
#include "songpopularity.h"
#include "vyndevicecontrol.h"
#include "windowtitle.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

#include <algorithm>

KarCtrl::KarCtrl(const QString& dataFolder, QObject* parent)
    : QObject(parent)
    , m_device(std::make_unique<VynDeviceControl>(dataFolder))
    , m_media(std::make_unique<MediaDB>())
{
    // Receivers outside C++ (spies, queued connections, the scene) need the
    // argument types by name.
    qRegisterMetaType<KarConnection::State>("KarConnection::State");
    qRegisterMetaType<KarPlayback::PlayerState>("KarPlayback::PlayerState");
    qRegisterMetaType<MessageIcon>("MessageIcon");
    qRegisterMetaType<KarConnection*>();
    qRegisterMetaType<KarPlayback*>();
    qRegisterMetaType<KarQueue*>();
    qRegisterMetaType<KarStatistics*>();
    qRegisterMetaType<KarSearch*>();
    qRegisterMetaType<KarBlackList*>();
    qRegisterMetaType<KarSingers*>();
    qRegisterMetaType<QueueUndo*>();
    qRegisterMetaType<DeviceChoice*>();
    qRegisterMetaType<PlayerStatus*>();
    qRegisterMetaType<GuestSession*>();

    // The order matters where parts answer the same event: a new catalogue
    // asks the device for the song counter, the top list and the black
    // list in this order, and the list is refilled after an index build
    // before the connection saves its cache.  The device's reports of its
    // queue go to the queue part alone, which hands them on in its
    // own written order.
    m_connection = std::make_unique<KarConnection>(*m_device, *m_media);
    m_devices = std::make_unique<DeviceChoice>();
    connect(m_device.get(), &VynDeviceControl::devicesFound, m_devices.get(),
            &DeviceChoice::setDevices);
    connect(m_connection.get(), &KarConnection::restarting, m_devices.get(), &DeviceChoice::clear);
    connect(m_devices.get(), &DeviceChoice::chosen, m_connection.get(), &KarConnection::setKarIp);
    connect(m_devices.get(), &DeviceChoice::searchRequested, m_connection.get(),
            &KarConnection::search);
    connect(m_connection.get(), &KarConnection::stateChanged, m_devices.get(),
            [devices = m_devices.get()](KarConnection::State s) {
                devices->setDeviceMissing(s == KarConnection::Discovering ||
                                          s == KarConnection::Offline || s == KarConnection::Error);
            });
    m_search = std::make_unique<KarSearch>(*m_media, *m_connection);
    m_singers = std::make_unique<KarSingers>(dataFolder);
    m_queue = std::make_unique<KarQueue>(*m_device, *m_media, *m_connection, *m_singers);
    m_playback = std::make_unique<KarPlayback>(*m_device, *m_media, *m_connection, *m_queue);
    m_statistics = std::make_unique<KarStatistics>(*m_device, *m_media, *m_connection, *m_search);
    m_blackList = std::make_unique<KarBlackList>(*m_device, *m_media, *m_search, *m_connection);
    // Whatever way a song is queued (the add button, a double-click, a
    // drop, the keyboard, a guest), its singer is noted the same way: the
    // one named, else the window's current singer.
    m_queue->setQueueHook([this](int num, const QString* singer, bool placed) {
        const QString name = singer ? *singer : setting(SettingsKey::QueueLastSinger).toString();
        if (placed)
            m_singers->notePlaced(num, name);
        else
            m_singers->noteAdded(num, name);
    });
    // The waits before the queued songs follow the player.
    KarQueue* queue = m_queue.get();
    connect(m_playback.get(), &KarPlayback::playerPositionChanged, queue,
            [queue](int position, int duration) { queue->setPlayer(true, position, duration); });
    connect(m_playback.get(), &KarPlayback::playerStateChanged, queue,
            [queue](KarPlayback::PlayerState state) {
                if (state == KarPlayback::Idle)
                    queue->setPlayer(false, 0, 0);
            });
    connect(m_playback.get(), &KarPlayback::playerStateChanged, m_statistics.get(),
            &KarStatistics::onPlayerStateChanged);

    KarConnection* connection = m_connection.get();
    KarPlayback* playback = m_playback.get();

    // The window title: rebuilt from the plain title each time, so that
    // whichever of the three changed last decides.
    connect(connection, &KarConnection::stateChanged, this, [this](KarConnection::State s) {
        setWindowTitle(
            windowTitleForState(m_titleText, s == KarConnection::Ok, m_connection->stateName()));
    });
    connect(playback, &KarPlayback::playerStateChanged, this, [this](KarPlayback::PlayerState ps) {
        QString text;
        if (ps == KarPlayback::Playing)
            text = QObject::tr("Playing");
        else if (ps != KarPlayback::Idle)
            text = QObject::tr("Paused");
        setWindowTitle(windowTitleForPlayer(m_titleText, text));
    });
    connect(connection, &KarConnection::progress, this, [this](int n, int total) {
        setWindowTitle(
            windowTitleForProgress(m_titleText, m_connection->stateName(), n, total));
    });
}

KarCtrl::~KarCtrl()
{
    // The parts' models read the catalogue while they are destroyed; they
    // go first, then the catalogue, then the device.  The guests' server
    // reads the catalogue and the queue: it stops before them.
    if (m_queue)
        m_queue->setRequests(nullptr);
    m_requests.reset();
    m_blackList.reset();
    m_statistics.reset();
    m_playback.reset();
    m_queue.reset();
    m_search.reset();
    m_connection.reset();
    m_media.reset();
    m_device.reset();
}

SongModel* KarCtrl::songModel() const
{
    return m_search->songModel();
}

QueueModel* KarCtrl::queueModel() const
{
    return m_queue->model();
}

SongModel* KarCtrl::blackListModel() const
{
    return m_blackList->model();
}

VynDeviceControl* KarCtrl::device() const
{
    return m_device.get();
}

void KarCtrl::setSettings(KarSettings* settings)
{
    m_settings = settings;
    m_connection->setSettings(settings);
    // The guests' session keeps its switch, address and room code in the
    // settings store, so it is made anew with it.
    m_queue->setRequests(nullptr);
    m_requests.reset();
    if (!settings) {
        emit guestsChanged();
        return;
    }
    m_singers->setRotation(settings->read(SettingsKey::QueueRotation).toBool());
    m_search->popularity()->setEnabled(settings->read(SettingsKey::SearchPopularity).toBool());
    // The scene's switches and the settings dialog write the settings; the
    // parts follow them.
    connect(settings, &KarSettings::settingChanged, m_singers.get(), [this](const QString& key) {
        if (key == QLatin1String(SettingsKey::QueueRotation))
            m_singers->setRotation(setting(SettingsKey::QueueRotation).toBool());
    });
    connect(settings, &KarSettings::settingChanged, m_search.get(), [this](const QString& key) {
        if (key == QLatin1String(SettingsKey::SearchPopularity))
            m_search->popularity()->setEnabled(setting(SettingsKey::SearchPopularity).toBool());
    });
    connect(settings, &KarSettings::settingChanged, this, &KarCtrl::followSetting);
    m_requests = std::make_unique<KarRequests>(*settings, *m_media, *m_queue);
    m_queue->setRequests(m_requests.get());
    emit guestsChanged();
}

void KarCtrl::setDialogs(KarDialogs* dialogs)
{
    m_dialogs = dialogs;
}

void KarCtrl::setTitleText(const QString& title)
{
    m_titleText = title;
    setWindowTitle(title);
}

KarRequests* KarCtrl::requests() const
{
    return m_requests.get();
}

GuestSession* KarCtrl::guests() const
{
    return m_requests ? m_requests->session() : nullptr;
}

KarConnection* KarCtrl::connection() const
{
    return m_connection.get();
}

KarPlayback* KarCtrl::playback() const
{
    return m_playback.get();
}

KarQueue* KarCtrl::queue() const
{
    return m_queue.get();
}

KarStatistics* KarCtrl::statistics() const
{
    return m_statistics.get();
}

KarSearch* KarCtrl::songSearch() const
{
    return m_search.get();
}

KarSingers* KarCtrl::singers() const
{
    return m_singers.get();
}

QueueUndo* KarCtrl::queueUndo() const
{
    return m_queue->undo();
}

DeviceChoice* KarCtrl::devices() const
{
    return m_devices.get();
}

KarBlackList* KarCtrl::blackList() const
{
    return m_blackList.get();
}

QString KarCtrl::windowTitle() const
{
    return m_windowTitle;
}

void KarCtrl::setWindowTitle(const QString& title)
{
    if (title == m_windowTitle)
        return;
    m_windowTitle = title;
    emit windowTitleChanged(title);
}

QVariant KarCtrl::setting(const char* key) const
{
    const QString name = QString::fromLatin1(key);
    return m_settings ? m_settings->read(name) : settingsDefault(name);
}

bool KarCtrl::start()
{
    setMelodyLevel(setting(SettingsKey::MelodyLevel).toInt());
    setCapitalizeArtists(setting(SettingsKey::CapitalizeArtists).toBool());
    qDebug() << "settings volume:" << m_melodyLevel;
    // No older comments file is known to this program: nothing to import.
    // The connection starts at once, so that the device answers while the
    // window is still being built; the scene reads the state as it is then.
    return m_connection->start();
}

int KarCtrl::melodyLevel() const
{
    return m_melodyLevel;
}

bool KarCtrl::capitalizeArtists() const
{
    return m_capitalizeArtists;
}

// Whoever writes these keys (the settings dialog, the setters below), the
// controller takes the values from the store, so that the store and what
// the parts use never differ.  The device address is followed by the
// connection part.
void KarCtrl::followSetting(const QString& key)
{
    if (key == QLatin1String(SettingsKey::MelodyLevel))
        applyMelodyLevel(setting(SettingsKey::MelodyLevel).toInt());
    else if (key == QLatin1String(SettingsKey::CapitalizeArtists))
        applyCapitalizeArtists(setting(SettingsKey::CapitalizeArtists).toBool());
}

void KarCtrl::setMelodyLevel(int v)
{
    if (m_settings)
        m_settings->setValue(QString::fromLatin1(SettingsKey::MelodyLevel), v);
    else
        applyMelodyLevel(v);
}

void KarCtrl::applyMelodyLevel(int v)
{
    m_melodyLevel = v;
    emit melodyLevelChanged(v);
}

void KarCtrl::setCapitalizeArtists(bool v)
{
    if (m_settings)
        m_settings->setValue(QString::fromLatin1(SettingsKey::CapitalizeArtists), v);
    else
        applyCapitalizeArtists(v);
}

void KarCtrl::applyCapitalizeArtists(bool v)
{
    m_capitalizeArtists = v;
    // The lists learn it here, so that they show the same with or without
    // a scene.
    songModel()->setCapitalizedArtists(v);
    queueModel()->setCapitalizedArtists(v);
    blackListModel()->setCapitalizedArtists(v);
    emit capitalizeArtistsChanged(v);
}

// Questions to the user.
bool KarCtrl::confirm(const QString& question)
{
    return m_dialogs && m_dialogs->confirm(question);
}

QVariantMap KarCtrl::askForUserName(const QString& question)
{
    if (m_dialogs)
        return m_dialogs->askForUserName(question);
    QVariantMap answer;
    answer.insert(QStringLiteral("accepted"), false);
    answer.insert(QStringLiteral("text"), QString());
    return answer;
}

void KarCtrl::syncOldComments(const QString& path)
{
    if (path.isEmpty() || !QFile::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "error open file:" << path;
        return;
    }
    qDebug() << "import old comments file:" << path;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QVariantMap comments;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        bool isNumber = false;
        parts.at(0).toInt(&isNumber, 10);
        if (!isNumber || parts.at(1).isEmpty())
            continue;
        comments.insert(parts.at(0), parts.at(1));
    }
    if (!comments.isEmpty())
        emit importComments(comments);
}

#include "moc_karctrl.cpp"
