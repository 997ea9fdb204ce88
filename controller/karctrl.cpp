// KarCtrl: construction, start and restart, and the application state that
// follows the device adapter's connection events.
#include "karctrl.h"

#include "datafolder.h"
#include "deviceaddress.h"
#include "karsettings.h"
#include "mediadb.h"
#include "reservelistmodel.h"
#include "settingskeys.h"
#include "songmodel.h"
#include "vynapi.h"
#include "vyndevicecontrol.h"

#include <QDebug>
#include <QDir>
#include <QTimer>

KarCtrl::KarCtrl(QObject* parent)
    : QObject(parent)
    , m_device(std::make_unique<VynDeviceControl>())
    , m_media(std::make_unique<MediaDB>())
{
    // Receivers outside C++ (spies, queued connections, the scene) need the
    // argument types by name.
    qRegisterMetaType<KarCtrl::State>("KarCtrl::State");
    qRegisterMetaType<KarCtrl::PlayerState>("KarCtrl::PlayerState");
    qRegisterMetaType<QMessageBox::Icon>("QMessageBox::Icon");

    VynDeviceControl* device = m_device.get();
    connect(device, &VynDeviceControl::connectionStateChanged, this,
            &KarCtrl::onConnectionStateChanged);
    connect(device, &VynDeviceControl::errorOccurred, this, &KarCtrl::onErrorOccurred);
    connect(device, &VynDeviceControl::fwInfoAvailable, this, &KarCtrl::onFwInfoAvailable);
    connect(device, &VynDeviceControl::databaseDownloadStarted, this,
            &KarCtrl::onDatabaseDownloadStarted);
    connect(device, &VynDeviceControl::databaseDownloadProgress, this, &KarCtrl::progress);

    connect(device, &VynDeviceControl::reserveListChanged, this, &KarCtrl::onReserveListChanged);
    connect(device, &VynDeviceControl::playerStateChanged, this, &KarCtrl::onPlayerStateChanged);
    connect(device, &VynDeviceControl::playerStateLongChanged, this,
            &KarCtrl::onPlayerStateLongChanged);

    connect(device, &VynDeviceControl::songCounterChanged, this, &KarCtrl::onSongCounterChanged);
    connect(device, &VynDeviceControl::topListChanged, this, &KarCtrl::onTopListChanged);
    connect(device, &VynDeviceControl::blackListChanged, this, &KarCtrl::onBlackListChanged);
    connect(device, &VynDeviceControl::blackListStateChanged, this,
            &KarCtrl::onBlackListStateChanged);

    MediaDB* media = m_media.get();
    connect(media, &MediaDB::completed, this, &KarCtrl::onMediaReady);
    connect(media, &MediaDB::indexBuildError, this, &KarCtrl::onMediaIndexBuildError);
    connect(media, &MediaDB::progress, this, &KarCtrl::progress);
    // The current song's record belongs to the catalogue handle; it must be
    // swapped whenever that handle goes away or a new one comes.
    connect(media, &MediaDB::closing, this, &KarCtrl::onCatalogueClosing);
    connect(media, &MediaDB::opened, this, &KarCtrl::onCatalogueOpened);

    m_fullModel = new SongModel(this, media);
    m_reserveModel = new ReserveListModel(this, media);
    m_blackListModel = new SongModel(this, media);
    connect(m_reserveModel, &ReserveListModel::totalDurationChanged, this,
            &KarCtrl::totalReserveListDurationChanged);
}

KarCtrl::~KarCtrl()
{
    m_userSongInfo.reset();
    // The models read the catalogue while they are destroyed with us; they go
    // first, then the catalogue, then the device.
    delete m_fullModel;
    delete m_reserveModel;
    delete m_blackListModel;
    m_currentSong = nullptr;
    m_media.reset();
    m_device.reset();
}

SongModel* KarCtrl::songModel() const
{
    return m_fullModel;
}

ReserveListModel* KarCtrl::reserveModel() const
{
    return m_reserveModel;
}

SongModel* KarCtrl::blackListModel() const
{
    return m_blackListModel;
}

VynDeviceControl* KarCtrl::device() const
{
    return m_device.get();
}

void KarCtrl::setSettings(KarSettings* settings)
{
    m_settings = settings;
}

void KarCtrl::setRestartDelay(int milliseconds)
{
    m_restartDelay = milliseconds;
}

int KarCtrl::restartDelay() const
{
    return m_restartDelay;
}

KarCtrl::State KarCtrl::state() const
{
    return m_state;
}

QString KarCtrl::karIp() const
{
    return m_karIp.isNull() ? QString() : m_karIp.toString();
}

int KarCtrl::songCounter() const
{
    return m_songCounter;
}

QString KarCtrl::lastSongDate() const
{
    return m_lastSongDate;
}

bool KarCtrl::start()
{
    const QString key = QString::fromLatin1(SettingsKey::DeviceIp);
    const QString defaultIp = QString::fromLatin1(DefaultDeviceIp);
    const QString stored = m_settings ? m_settings->value(key, defaultIp).toString() : defaultIp;
    QString ip = DeviceAddress::canonical(stored);
    if (ip.isEmpty()) {
        ip = DeviceAddress::canonical(defaultIp);
        if (ip.isEmpty()) {
            qWarning() << "invalid default ip address, please check source code constant";
            return false;
        }
        qWarning() << "unusable device address in the settings:" << stored;
        emit errorOccurred(invalidAddressMessage(), QMessageBox::Warning);
    }

    const QString volumeKey = QString::fromLatin1(SettingsKey::Volume);
    const QString capitalizeKey = QString::fromLatin1(SettingsKey::CapitalizeArtists);
    setVolume(m_settings ? m_settings->value(volumeKey, 0).toInt() : 0);
    setCapitalizeArtists(m_settings ? m_settings->value(capitalizeKey, true).toBool() : true);

    qDebug() << "settings ip:" << ip << " volume:" << m_volume;
    syncOldComments();
    QTimer::singleShot(50, this, [this, ip] { setKarIp(ip); });
    return true;
}

// Every address is kept and passed on in its canonical form: the client
// takes nothing else, and an address it cannot use is told to the user
// instead of leaving the window discovering for ever.
void KarCtrl::setKarIp(const QString& text)
{
    const QString ip = DeviceAddress::canonical(text);
    if (ip.isEmpty()) {
        qWarning() << "unusable device address:" << text;
        emit errorOccurred(invalidAddressMessage(), QMessageBox::Warning);
        return;
    }
    if (ip == m_karIp.toString())
        return;
    m_karIp = QHostAddress(ip);
    if (m_settings)
        m_settings->setValue(QString::fromLatin1(SettingsKey::DeviceIp), ip);
    m_device->setIpAddress(ip);
    emit karIpChanged(ip);
    restart();
}

void KarCtrl::restart()
{
    if (m_device->state() != VYN_STATE_OFFLINE)
        m_device->disconnect();
    m_fullModel->clear();
    m_reserveModel->clear();
    m_blackListModel->clear();
    m_media->close();
    setState(discovering);
    setPlayerState(Idle);
    m_device->connect();
}

void KarCtrl::setState(State s)
{
    if (s == m_state)
        return;
    m_state = s;
    emit stateChanged(s);
}

QString KarCtrl::stateName() const
{
    switch (m_state) {
    case discovering:
        return tr("Discovering");
    case connecting:
        return tr("Connecting");
    case online:
        return tr("Connected");
    case offline:
        return tr("Disconnected");
    case error:
        return tr("Error");
    case databaseDownloading:
        return tr("Database downloading");
    case databaseIndexing:
        return tr("Database indexing");
    case ok:
        return tr("Ready");
    }
    return QString();
}

QString KarCtrl::formatErrorMessage(const QString& message, int code)
{
    QString text = tr("%1\nShould the error persist, please contact technical support.").arg(message);
    if (code != 0)
        text += tr("\n\nError code: %1.").arg(code);
    return text;
}

QString KarCtrl::invalidAddressMessage()
{
    return formatErrorMessage(
        tr("The address of the karaoke device cannot be used.\n\n"
           "Please enter it in the settings as four numbers from 0 to 255 separated by dots, "
           "for example 192.168.1.100.\n"),
        InvalidAddressCode);
}

QString KarCtrl::firmwareTooOldMessage(int major, int minor, int patch)
{
    const QChar zero(QLatin1Char('0'));
    return tr("Karaoke device you are trying to connect to has obsolete firmware version "
              "%1.%2.%3.\nIn order to connect to that device please consider firmware upgrade "
              "to version %4.%5.%6 or higher (%7).")
        .arg(major)
        .arg(minor, 2, 10, zero)
        .arg(patch, 3, 10, zero)
        .arg(MinFirmwareVersion / 100000)
        .arg(MinFirmwareVersion / 1000 % 100, 2, 10, zero)
        .arg(MinFirmwareVersion % 1000, 3, 10, zero)
        .arg(FirmwareTooOldCode);
}

void KarCtrl::onConnectionStateChanged()
{
    const int deviceState = m_device->state();
    qDebug() << "New connection state: " << deviceState;
    switch (deviceState) {
    case VYN_STATE_OFFLINE:
        setState(offline);
        break;
    case VYN_STATE_DISCOVERING:
        setState(discovering);
        break;
    case VYN_STATE_CONNECTING:
        setState(connecting);
        break;
    case VYN_STATE_ONLINE:
        setState(online);
        openCatalogue();
        break;
    default:
        // Syncing is announced by databaseDownloadStarted, errors by
        // errorOccurred.
        break;
    }
}

void KarCtrl::openCatalogue()
{
    const QString dbPath = m_device->dbFilePath();
    const QString indexPath = QDir(dataFolderPath()).filePath(QStringLiteral("search.index"));
    if (!m_media->open(dbPath, indexPath, m_device->alternativesFilePath())) {
        qDebug() << "Failed to open database file" << dbPath;
        setState(error);
        emit errorOccurred(
            formatErrorMessage(tr("There was an error during attempt to open database.\n\n"
                                  "Please restart application.\n"),
                               DatabaseErrorCode),
            QMessageBox::Critical);
        return;
    }
    if (m_media->isCacheObsolete()) {
        m_media->rebuild();
        setState(databaseIndexing);
    } else {
        setState(ok);
    }
    m_fullModel->clear();
    m_reserveModel->clear();
    m_blackListModel->clear();

    m_device->querySongCounter();
    m_device->queryTopList();
    m_device->blackListFetch();
    m_device->blackListStateFetch();

    m_lastSongDate = lastSongDateText(m_media->lastSongDate());
    emit lastSongDateChanged(m_lastSongDate);
    // The device's list follows; until then nothing is hidden.
    m_media->setBlackList({});
}

void KarCtrl::onDatabaseDownloadStarted()
{
    setState(databaseDownloading);
}

void KarCtrl::onMediaIndexBuildError()
{
    qWarning() << "Search index build error";
    setState(error);
    emit errorOccurred(
        formatErrorMessage(tr("There was an error during building search index.\n\n"
                              "Please restart application.\n"),
                           DatabaseErrorCode),
        QMessageBox::Critical);
}

KarCtrl::DeviceErrorReaction KarCtrl::reactionToDeviceError(int kind, const QString& description,
                                                           int code)
{
    DeviceErrorReaction reaction;
    switch (kind) {
    case VynDeviceControl::ConnectionError:
        // The client reconnects by itself.
        reaction.entersError = true;
        break;
    case VynDeviceControl::FirmwareVersionError:
        reaction.entersError = true;
        reaction.icon = QMessageBox::Critical;
        reaction.message =
            tr("Karaoke device you are trying to connect to has obsolete firmware version "
               "(2.xx). You can use VYN Manager 2 to connect to that device.\n\n"
               "In order to update device firmware and use VYN Manager 3 you will need to "
               "replace hard drive in karaoke device.\n"
               "For more details please consult with Orlenta regional representative.");
        break;
    case VynDeviceControl::FirmwareInfoError:
    case VynDeviceControl::DatabaseRequestError:
    case VynDeviceControl::DatabaseSyncError:
    case VynDeviceControl::DatabaseDownloadError:
        reaction.entersError = true;
        reaction.restarts = true;
        reaction.icon = QMessageBox::Warning;
        reaction.message = formatErrorMessage(
            QObject::tr("There was an error connecting to device:\n\n%1\n\n"
                        "There will be an automatic attempt to reconnect.\n")
                .arg(description),
            code);
        break;
    case VynDeviceControl::AddressError:
        reaction.entersError = true;
        reaction.icon = QMessageBox::Warning;
        reaction.message = invalidAddressMessage();
        break;
    case VynDeviceControl::KaraokeModeError:
        reaction.icon = QMessageBox::Information;
        reaction.message = tr("Please switch device to the Karaoke mode");
        break;
    default:
        break;
    }
    return reaction;
}

void KarCtrl::onErrorOccurred()
{
    const DeviceErrorReaction reaction = reactionToDeviceError(
        m_device->error(), m_device->errorDescription(), m_device->errorCode());
    // The message goes out before the state changes.
    if (!reaction.message.isEmpty())
        emit errorOccurred(reaction.message, reaction.icon);
    if (reaction.entersError)
        setState(error);
    if (reaction.restarts)
        QTimer::singleShot(m_restartDelay, this, &KarCtrl::restart);
}

void KarCtrl::onFwInfoAvailable()
{
    const VynFwInfo fw = m_device->fwinfo();
    const int version = fw.major * 100000 + fw.minor * 1000 + fw.patch;
    const vyn_fw_version_t found = {fw.major, fw.minor, fw.patch};
    const vyn_fw_version_t minimum = {MinFirmwareVersion / 100000, MinFirmwareVersion / 1000 % 100,
                                      MinFirmwareVersion % 1000};
    if (vyn_fw_version_compare(&found, &minimum) >= 0)
        return;
    m_device->disconnect();
    qWarning() << "device firmware is of too old version:" << version;
    setState(error);
    emit errorOccurred(firmwareTooOldMessage(fw.major, fw.minor, fw.patch), QMessageBox::Critical);
}

void KarCtrl::onCatalogueClosing()
{
    // Lookups already answer as a closed catalogue: the placeholder stands
    // in until the song can be taken from the next catalogue.
    if (m_currentSong)
        m_currentSong = m_media->getSongByNumber(m_currentSong->num);
}

void KarCtrl::onCatalogueOpened()
{
    // The record held now is a placeholder, which lives as long as MediaDB.
    if (m_currentSong)
        m_currentSong = m_media->getSongByNumber(m_currentSong->num);
}
