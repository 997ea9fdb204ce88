// KarConnection: the application state that follows the device adapter's
// connection events and the catalogue, and the reactions to device errors.
// The messages keep the translation contexts they always had; the state
// names are this part's own.
#include "karconnection.h"

#include "deviceaddress.h"
#include "errorcodes.h"
#include "errormessage.h"
#include "karsettings.h"
#include "mediadb.h"
#include "settingskeys.h"
#include "vynapi.h"
#include "vyndevicecontrol.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

namespace {

enum class ErrorText {
    None,
    FirmwareGeneration,
    Reconnecting,
    KaraokeMode,
    InvalidAddress
};

struct ErrorRow {
    int kind;
    bool entersError;
    bool restarts;
    MessageIcon icon;
    ErrorText text;
};

// Every device error kind the controller reacts to.  A connection error
// only enters the error state: the client reconnects by itself.
const ErrorRow errorTable[] = {
    {VynDeviceControl::ConnectionError, true, false, MessageIcon::None, ErrorText::None},
    {VynDeviceControl::FirmwareVersionError, true, false, MessageIcon::Critical,
     ErrorText::FirmwareGeneration},
    {VynDeviceControl::FirmwareInfoError, true, true, MessageIcon::Warning,
     ErrorText::Reconnecting},
    {VynDeviceControl::DatabaseRequestError, true, true, MessageIcon::Warning,
     ErrorText::Reconnecting},
    {VynDeviceControl::DatabaseSyncError, true, true, MessageIcon::Warning,
     ErrorText::Reconnecting},
    {VynDeviceControl::DatabaseDownloadError, true, true, MessageIcon::Warning,
     ErrorText::Reconnecting},
    {VynDeviceControl::KaraokeModeError, false, false, MessageIcon::Information,
     ErrorText::KaraokeMode},
    {VynDeviceControl::AddressError, true, false, MessageIcon::Warning, ErrorText::InvalidAddress},
};

QString errorText(ErrorText text, const QString& description, int code)
{
    switch (text) {
    case ErrorText::None:
        break;
    case ErrorText::FirmwareGeneration:
        return QCoreApplication::translate(
            "KarCtrl", "Karaoke device you are trying to connect to has obsolete firmware version "
                       "(2.xx). You can use VYN Manager 2 to connect to that device.\n\n"
                       "In order to update device firmware and use VYN Manager 3 you will need to "
                       "replace hard drive in karaoke device.\n"
                       "For more details please consult with Orlenta regional representative.");
    case ErrorText::Reconnecting:
        return formatErrorMessage(
            QObject::tr("There was an error connecting to device:\n\n%1\n\n"
                        "There will be an automatic attempt to reconnect.\n")
                .arg(description),
            code);
    case ErrorText::KaraokeMode:
        return QCoreApplication::translate("KarCtrl", "Please switch device to the Karaoke mode");
    case ErrorText::InvalidAddress:
        return KarConnection::invalidAddressMessage();
    }
    return QString();
}

} // namespace

KarConnection::KarConnection(VynDeviceControl& device, MediaDB& media, QObject* parent)
    : QObject(parent)
    , m_device(device)
    , m_media(media)
{
    connect(&device, &VynDeviceControl::connectionStateChanged, this,
            &KarConnection::onConnectionStateChanged);
    connect(&device, &VynDeviceControl::errorOccurred, this, &KarConnection::onErrorOccurred);
    connect(&device, &VynDeviceControl::fwInfoAvailable, this, &KarConnection::onFwInfoAvailable);
    connect(&device, &VynDeviceControl::databaseDownloadStarted, this, [this] {
        // The files prepared at the restart are being replaced.
        m_media.dropPreparedOpen();
        setState(KarConnection::DatabaseDownloading);
    });
    connect(&device, &VynDeviceControl::databaseDownloadProgress, this, &KarConnection::progress);

    connect(&media, &MediaDB::backgroundOpenFinished, this, &KarConnection::onCatalogueOpened);
    connect(&media, &MediaDB::completed, this, &KarConnection::onMediaReady);
    connect(&media, &MediaDB::indexBuildError, this, &KarConnection::onMediaIndexBuildError);
    // A build goes on while a dropped connection comes back and downloads
    // again; its steps are not the download's.
    connect(&media, &MediaDB::progress, this, [this](int n, int total) {
        if (m_state == KarConnection::DatabaseIndexing)
            emit progress(n, total);
    });
}

void KarConnection::setSettings(KarSettings* settings)
{
    disconnect(m_settingsFollow);
    m_settings = settings;
    if (settings)
        m_settingsFollow = connect(settings, &KarSettings::settingChanged, this,
                                   &KarConnection::followSetting);
}

QString KarConnection::storedAddress() const
{
    const QString key = QString::fromLatin1(SettingsKey::DeviceIp);
    return m_settings ? m_settings->read(key).toString() : settingsDefault(key).toString();
}

bool KarConnection::start()
{
    const QString defaultIp =
        settingsDefault(QString::fromLatin1(SettingsKey::DeviceIp)).toString();
    const QString stored = storedAddress();
    QString ip = DeviceAddress::canonical(stored);
    // An empty address is the host's choice to search the network.
    const bool searchNetwork = stored.trimmed().isEmpty();
    if (ip.isEmpty() && !searchNetwork) {
        ip = DeviceAddress::canonical(defaultIp);
        if (ip.isEmpty()) {
            qWarning() << "invalid default ip address, please check source code constant";
            return false;
        }
        qWarning() << "unusable device address in the settings:" << stored;
        emit errorOccurred(invalidAddressMessage(), MessageIcon::Warning);
    }
    qDebug() << "settings ip:" << ip;
    m_started = true;
    if (searchNetwork)
        search();
    else
        setKarIp(ip);
    return true;
}

// Whoever writes the address (the settings dialog, a pick, this part), the
// connection follows the store, so that the store and the address in use
// never differ.
void KarConnection::followSetting(const QString& key)
{
    if (key != QLatin1String(SettingsKey::DeviceIp) || !m_started)
        return;
    // Empty is a search of the network, which this part itself stored; its
    // own writes come back here in canonical form.
    const QString stored = storedAddress();
    const QString current = karIp();
    if (stored.isEmpty() || DeviceAddress::canonical(stored) == current)
        return;
    setKarIp(stored);
    // An unusable address was refused (and told to the user): the store
    // keeps the address in use (none while searching), as before the choice.
    if (DeviceAddress::canonical(stored).isEmpty() && m_settings)
        m_settings->setValue(QString::fromLatin1(SettingsKey::DeviceIp), current);
}

void KarConnection::setRestartDelay(int milliseconds)
{
    m_restartDelay = milliseconds;
}

int KarConnection::restartDelay() const
{
    return m_restartDelay;
}

KarConnection::State KarConnection::state() const
{
    return m_state;
}

QString KarConnection::karIp() const
{
    return m_karIp.isNull() ? QString() : m_karIp.toString();
}

QString KarConnection::stateName() const
{
    return stateText(m_state);
}

QString KarConnection::stateText(int state)
{
    switch (state) {
    case KarConnection::Discovering:
        return tr("Discovering");
    case KarConnection::Connecting:
        return tr("Connecting");
    case KarConnection::Online:
        return tr("Connected");
    case KarConnection::Offline:
        return tr("Disconnected");
    case KarConnection::Error:
        return tr("Error");
    case KarConnection::DatabaseDownloading:
        return tr("Database downloading");
    case KarConnection::DatabaseIndexing:
        return tr("Database indexing");
    case KarConnection::Ok:
        return tr("Ready");
    }
    return QString();
}

void KarConnection::setState(KarConnection::State s)
{
    if (s == m_state)
        return;
    m_state = s;
    emit stateChanged(s);
}

// Every address is kept and passed on in its canonical form: the client
// takes nothing else, and an address it cannot use is told to the user
// instead of leaving the window discovering for ever.
void KarConnection::setKarIp(const QString& text)
{
    const QString ip = DeviceAddress::canonical(text);
    if (ip.isEmpty()) {
        qWarning() << "unusable device address:" << text;
        emit errorOccurred(invalidAddressMessage(), MessageIcon::Warning);
        return;
    }
    if (ip == m_karIp.toString())
        return;
    m_searching = false;
    m_karIp = QHostAddress(ip);
    if (m_settings)
        m_settings->setValue(QString::fromLatin1(SettingsKey::DeviceIp), ip);
    m_device.setIpAddress(ip);
    emit karIpChanged(ip);
    restart();
}

void KarConnection::search()
{
    m_searching = true;
    m_karIp = QHostAddress();
    if (m_settings)
        m_settings->setValue(QString::fromLatin1(SettingsKey::DeviceIp), QString());
    emit karIpChanged(QString());
    restart();
}

void KarConnection::restart()
{
    if (m_device.state() != VYN_STATE_OFFLINE)
        m_device.disconnect();
    emit restarting();
    m_opening = false;
    if (m_searching)
        m_media.close();
    else
        prepareCatalogueOpen();
    setState(KarConnection::Discovering);
    emit restarted();
    if (m_searching)
        m_device.discover();
    else
        m_device.connect();
}

QString KarConnection::invalidAddressMessage()
{
    return formatErrorMessage(
        QCoreApplication::translate(
            "KarCtrl",
            "The address of the karaoke device cannot be used.\n\n"
            "Please enter it in the settings as four numbers from 0 to 255 separated by dots, "
            "for example 192.168.1.100.\n"),
        ErrorCode::InvalidAddress);
}

QString KarConnection::firmwareTooOldMessage(int major, int minor, int patch)
{
    const QChar zero(QLatin1Char('0'));
    return QCoreApplication::translate(
               "KarCtrl",
               "Karaoke device you are trying to connect to has obsolete firmware version "
               "%1.%2.%3.\nIn order to connect to that device please consider firmware upgrade "
               "to version %4.%5.%6 or higher (%7).")
        .arg(major)
        .arg(minor, 2, 10, zero)
        .arg(patch, 3, 10, zero)
        .arg(MinFirmwareVersion / 100000)
        .arg(MinFirmwareVersion / 1000 % 100, 2, 10, zero)
        .arg(MinFirmwareVersion % 1000, 3, 10, zero)
        .arg(ErrorCode::FirmwareTooOld);
}

void KarConnection::onConnectionStateChanged()
{
    const int deviceState = m_device.state();
    qDebug() << "New connection state: " << deviceState;
    if (deviceState != VYN_STATE_ONLINE)
        dropCatalogueOpen();
    switch (deviceState) {
    case VYN_STATE_OFFLINE:
        setState(KarConnection::Offline);
        break;
    case VYN_STATE_DISCOVERING:
        setState(KarConnection::Discovering);
        break;
    case VYN_STATE_CONNECTING:
        setState(KarConnection::Connecting);
        break;
    case VYN_STATE_ONLINE:
        setState(KarConnection::Online);
        openCatalogue();
        break;
    default:
        // Syncing is announced by databaseDownloadStarted, errors by
        // errorOccurred.
        break;
    }
}

// The catalogue opens on a thread of its own, so that the window goes on
// drawing and the device's events go on arriving meanwhile; the state stays
// online until it is open.  An open prepared at the restart for the same,
// unchanged files is taken over.
void KarConnection::openCatalogue()
{
    m_opening = true;
    m_media.openInBackground(m_device.dbFilePath(), indexFilePath(),
                             m_device.alternativesFilePath());
}

// Most connections find the catalogue they left current: its files start
// opening at once, while the window is made and the device's handshake
// goes on, instead of after it.  When the device sends another catalogue
// the prepared open is given up; nothing of it is handed over before the
// connection is online and asks for the same files.  Without a catalogue
// (a first start) there is nothing to open, only the last one to close.
void KarConnection::prepareCatalogueOpen()
{
    if (!QFileInfo::exists(m_device.dbFilePath())) {
        m_media.close();
        return;
    }
    m_media.prepareOpen(m_device.dbFilePath(), indexFilePath(), m_device.alternativesFilePath());
}

// The index cache lies beside the catalogue, in the adapter's folder.
QString KarConnection::indexFilePath() const
{
    return QDir(m_device.dataFolder()).filePath(QStringLiteral("search.index"));
}

// A catalogue still being opened belongs to the connection that has just
// gone: like a build superseded by a new catalogue, it hands nothing over,
// and the connection that comes back opens the files again, perhaps new ones.
void KarConnection::dropCatalogueOpen()
{
    if (!m_opening)
        return;
    m_opening = false;
    m_media.close();
}

void KarConnection::onCatalogueOpened(bool opened)
{
    // Opened for a connection that has gone since, or by someone else.
    if (!m_opening)
        return;
    m_opening = false;
    if (!opened) {
        qDebug() << "Failed to open database file" << m_device.dbFilePath();
        setState(KarConnection::Error);
        emit errorOccurred(
            formatErrorMessage(
                QCoreApplication::translate(
                    "KarCtrl", "There was an error during attempt to open database.\n\n"
                               "Please restart application.\n"),
                ErrorCode::Catalogue),
            MessageIcon::Critical);
        return;
    }
    if (m_media.isCacheObsolete()) {
        m_media.rebuild();
        setState(KarConnection::DatabaseIndexing);
    } else {
        setState(KarConnection::Ok);
    }
    emit catalogueOpened();
}

void KarConnection::onMediaIndexBuildError()
{
    qWarning() << "Search index build error";
    setState(KarConnection::Error);
    emit errorOccurred(formatErrorMessage(
                           QCoreApplication::translate(
                               "KarCtrl", "There was an error during building search index.\n\n"
                                          "Please restart application.\n"),
                           ErrorCode::Catalogue),
                       MessageIcon::Critical);
}

void KarConnection::onMediaReady()
{
    qDebug() << "mediadb ready";
    QTimer::singleShot(100, this, &KarConnection::rewriteCache);
}

void KarConnection::rewriteCache()
{
    // A restart within the short delay closed the catalogue this save was
    // meant for; the next connection decides the state afresh.
    if (!m_media.ready())
        return;
    // A build that ends after the connection dropped does not make the
    // program ready, nor is its cache written from here: a new catalogue may
    // be arriving under the same name.  The connection that comes back
    // decides.
    if (m_state != KarConnection::DatabaseIndexing)
        return;
    if (!m_media.save())
        qWarning() << "Failed to save search cache to disk";
    setState(KarConnection::Ok);
}

KarConnection::DeviceErrorReaction
KarConnection::reactionToDeviceError(int kind, const QString& description, int code)
{
    DeviceErrorReaction reaction;
    for (const ErrorRow& row : errorTable) {
        if (row.kind != kind)
            continue;
        reaction.entersError = row.entersError;
        reaction.restarts = row.restarts;
        reaction.icon = row.icon;
        reaction.message = errorText(row.text, description, code);
        break;
    }
    return reaction;
}

void KarConnection::onErrorOccurred()
{
    const DeviceErrorReaction reaction =
        reactionToDeviceError(m_device.error(), m_device.errorDescription(), m_device.errorCode());
    // The message goes out before the state changes.
    if (!reaction.message.isEmpty())
        emit errorOccurred(reaction.message, reaction.icon);
    if (reaction.entersError) {
        dropCatalogueOpen();
        setState(KarConnection::Error);
    }
    if (reaction.restarts)
        QTimer::singleShot(m_restartDelay, this, &KarConnection::restart);
}

void KarConnection::onFwInfoAvailable()
{
    const VynFwInfo fw = m_device.fwinfo();
    const int version = fw.major * 100000 + fw.minor * 1000 + fw.patch;
    const vyn_fw_version_t found = {fw.major, fw.minor, fw.patch};
    const vyn_fw_version_t minimum = {MinFirmwareVersion / 100000, MinFirmwareVersion / 1000 % 100,
                                      MinFirmwareVersion % 1000};
    if (vyn_fw_version_compare(&found, &minimum) >= 0)
        return;
    m_device.disconnect();
    qWarning() << "device firmware is of too old version:" << version;
    setState(KarConnection::Error);
    emit errorOccurred(firmwareTooOldMessage(fw.major, fw.minor, fw.patch), MessageIcon::Critical);
}
