// The device adapter: the protocol client it owns, the pump that turns
// client events into signals, and the command methods.

#include "vyndevicecontrol.h"

#include "deviceaddress.h"
#include "vynapi.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimerEvent>

#include <stdexcept>

struct vyn_device_control_impl {
    // Released by the destructor below; each adapter has a client of its
    // own, with its own files, connection and queue of events.
    vyn_client *client = nullptr;
    vyn_device_control_impl() = default;
    vyn_device_control_impl(const vyn_device_control_impl &) = delete;
    vyn_device_control_impl &operator=(const vyn_device_control_impl &) = delete;
    ~vyn_device_control_impl() { vyn_api_free(client); }

    QString ip;
    QString databasePath;
    QString databaseChecksumPath;
    QString alternativesPath;
    QString alternativesChecksumPath;
    int timerId = -1;
    int errorCode = 0;
    VynDeviceControl::Error error = VynDeviceControl::NoError;
    VynFwInfo firmware;
    // Folder of the catalogue files, as the owner gave it.
    QString dataFolder;
};

namespace {

const int pumpIntervalMs = 50;

// Pulled events are owned here so that a receiver that throws still lets
// the event go.
struct EventDeleter {
    void operator()(vyn_event *event) const { vyn_event_delete(event); }
};
using EventHolder = std::unique_ptr<vyn_event, EventDeleter>;

std::vector<int> numbersOf(const vyn_number_list_t &list)
{
    std::vector<int> numbers;
    numbers.reserve(static_cast<size_t>(qMax(list.count, 0)));
    for (int i = 0; i < list.count; ++i)
        numbers.push_back(list.numbers[i]);
    return numbers;
}

QueueEntries queueOf(const vyn_queue_t &list)
{
    QueueEntries entries(static_cast<size_t>(qMax(list.count, 0)));
    for (size_t i = 0; i < entries.size(); ++i) {
        const vyn_song_params_t &entry = list.entries[i];
        entries[i] =
            QueueEntry(static_cast<int>(entry.number), entry.key, entry.tempo,
                                  entry.melody, LineCountOptionFrom_vyn_line_count(entry.lines));
    }
    return entries;
}

DiscoveredDevices devicesOf(const vyn_device_list_t &list)
{
    DiscoveredDevices devices;
    devices.reserve(static_cast<size_t>(qMax(list.count, 0)));
    for (int i = 0; i < list.count; ++i) {
        const vyn_device_t &d = list.devices[i];
        devices.push_back({QString::fromLatin1(d.name), QString::fromLatin1(d.address)});
    }
    return devices;
}

void registerMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<QueueEntries>("QueueEntries");
        qRegisterMetaType<std::vector<int>>("std::vector<int>");
        qRegisterMetaType<LineCountOption>("LineCountOption");
        qRegisterMetaType<VynFwInfo>("VynFwInfo");
        qRegisterMetaType<DiscoveredDevices>("DiscoveredDevices");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

VynDeviceControl::VynDeviceControl(const QString &dataFolder)
    : d(new vyn_device_control_impl)
{
    registerMetaTypes();
    d->dataFolder = dataFolder;
    init();
}

VynDeviceControl::~VynDeviceControl()
{
    if (state() != VYN_STATE_OFFLINE)
        disconnect();
}

void VynDeviceControl::init()
{
    d->databasePath = dbFilePath();
    d->databaseChecksumPath = QDir(dataFolder()).filePath(QStringLiteral("db.crc"));
    d->alternativesPath = alternativesFilePath();
    d->alternativesChecksumPath = QDir(dataFolder()).filePath(QStringLiteral("alternate.crc"));

    const int result = vyn_api_init(&d->client, QFile::encodeName(d->databasePath).constData(),
                                    QFile::encodeName(d->databaseChecksumPath).constData(),
                                    QFile::encodeName(d->alternativesPath).constData(),
                                    QFile::encodeName(d->alternativesChecksumPath).constData());
    if (result != 0)
        throw std::runtime_error("failed to initialize vyn_api");
}

QString VynDeviceControl::dataFolder() const
{
    return d->dataFolder;
}

void VynDeviceControl::setIpAddress(const QString &ip)
{
    const QString canonical = DeviceAddress::canonical(ip);
    d->ip = canonical.isEmpty() ? ip : canonical;
}

QString VynDeviceControl::ip() const
{
    return d->ip;
}

bool VynDeviceControl::isIpValid() const
{
    return !DeviceAddress::canonical(d->ip).isEmpty();
}

QString VynDeviceControl::clientIpAddress() const
{
    return QString::fromLatin1(vyn_clientname(d->client));
}

vyn_client *VynDeviceControl::client() const
{
    return d->client;
}

QString VynDeviceControl::dbFilePath() const
{
    return QDir(dataFolder()).filePath(QStringLiteral("content.db"));
}

QString VynDeviceControl::alternativesFilePath() const
{
    return QDir(dataFolder()).filePath(QStringLiteral("alternate.txt"));
}

void VynDeviceControl::connect()
{
    // Other failures of vyn_connect come back as an error event through the
    // pump; an unusable address would leave the window discovering for ever.
    if (!isIpValid() ||
        vyn_connect(d->client, DeviceAddress::canonical(d->ip).toLatin1().constData()) ==
            VYN_ERR_ADDRESS) {
        qWarning().noquote() << "invalid IP address: " + d->ip;
        reportError(VYN_ERR_ADDRESS);
        return;
    }
    startUpdateTimer();
}

void VynDeviceControl::discover()
{
    vyn_connect(d->client, "");
    startUpdateTimer();
}

void VynDeviceControl::disconnect()
{
    vyn_disconnect(d->client);
    d->errorCode = 0;
    d->error = NoError;
    stopUpdateTimer();
}

int VynDeviceControl::state() const
{
    const int s = vyn_state(d->client);
    if (s < VYN_STATE_OFFLINE || s > VYN_STATE_ERROR) {
        qWarning().nospace() << "Unknown state: " << s;
        return VYN_STATE_OFFLINE;
    }
    return s;
}

VynDeviceControl::Error VynDeviceControl::error() const
{
    return d->error;
}

int VynDeviceControl::errorCode() const
{
    return d->errorCode;
}

QString VynDeviceControl::errorDescription() const
{
    return errorDescriptionFor(d->error);
}

VynFwInfo VynDeviceControl::fwinfo() const
{
    return d->firmware;
}

void VynDeviceControl::startUpdateTimer()
{
    // A second connect() must not leave an orphaned pump behind.
    stopUpdateTimer();
    d->timerId = startTimer(pumpIntervalMs, Qt::CoarseTimer);
}

void VynDeviceControl::stopUpdateTimer()
{
    if (d->timerId != -1)
        killTimer(d->timerId);
    d->timerId = -1;
}

void VynDeviceControl::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == d->timerId)
        processEventsFromDevice();
    else
        QObject::timerEvent(event);
}

// Each pull gives the client loop one turn, so a tick keeps turning it
// until the queue is drained.  Signals are emitted synchronously: receivers
// on this thread see one event before the next one is pulled.  A receiver
// may destroy this object or disconnect; then the tick ends at once, and
// what is still queued waits for the next connect() like any event queued
// after a disconnect.
void VynDeviceControl::processEventsFromDevice()
{
    const QPointer<VynDeviceControl> self(this);
    vyn_event *pulled = nullptr;
    while (vyn_event_pull(d->client, &pulled) > 0) {
        EventHolder event(pulled);
        pulled = nullptr;
        dispatch(*event);
        if (self.isNull() || d->timerId == -1)
            return;
    }
}

void VynDeviceControl::reportError(int code)
{
    d->errorCode = code;
    d->error = errorForCode(code);
    emit errorOccurred();
}

void VynDeviceControl::dispatch(const vyn_event &event)
{
    qDebug().nospace() << "event: " << event.type;

    switch (event.type) {
    case VYN_EVENT_OFFLINE:
    case VYN_EVENT_ONLINE:
        emit connectionStateChanged();
        break;
    case VYN_EVENT_CONNECTING:
        // Reported only while it is still true: when the handshake has
        // moved on within the same tick, its own events follow.
        if (state() == VYN_STATE_CONNECTING)
            emit connectionStateChanged();
        break;
    case VYN_EVENT_DB_DOWNLOAD_STARTED:
        emit databaseDownloadStarted();
        break;
    case VYN_EVENT_DB_DOWNLOAD_PROGRESS:
        emit databaseDownloadProgress(event.data.progress.received, event.data.progress.total);
        break;
    case VYN_EVENT_ERROR:
        reportError(event.data.error);
        break;
    case VYN_EVENT_BLACKLIST:
        emit blackListChanged(numbersOf(event.data.list));
        break;
    case VYN_EVENT_TOPLIST:
        emit topListChanged(numbersOf(event.data.list));
        break;
    case VYN_EVENT_BLACKLIST_STATE:
        emit blackListStateChanged(event.data.blacklist_state != 0);
        break;
    case VYN_EVENT_QUEUE:
        emit queueReported(queueOf(event.data.queue));
        break;
    case VYN_EVENT_COUNTER:
        emit songCounterChanged(event.data.counter);
        break;
    case VYN_EVENT_PLAYER_STATE: {
        const vyn_player_state_t &p = event.data.player;
        emit playerStateChanged(p.running != 0, p.position, p.duration, p.number, p.key, p.tempo,
                                p.melody);
        break;
    }
    case VYN_EVENT_PLAYER_STATE_LONG: {
        const vyn_player_state_long_t &p = event.data.player_long;
        emit playerStateLongChanged(p.number, QString::fromUtf8(p.title),
                                    QString::fromUtf8(p.artist));
        break;
    }
    case VYN_EVENT_DEVICES:
        emit devicesFound(devicesOf(event.data.device_list));
        break;
    case VYN_EVENT_FWINFO:
        d->firmware =
            VynFwInfo(event.data.fwinfo.major, event.data.fwinfo.minor, event.data.fwinfo.patch);
        emit fwInfoAvailable();
        break;
    default:
        // Microphone effect and volume reports have no receiver here.
        break;
    }
}
