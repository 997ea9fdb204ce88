// Error kinds of the device adapter: which client codes they stand for and
// what the user is told about them.

#include "vyndevicecontrol.h"

#include <QCoreApplication>

namespace {

struct ErrorRow
{
    int code;
    VynDeviceControl::Error error;
    const char *description;
};

// Client codes without a row here (a failed bind, a device error line with
// an unknown word, anything new) are OtherError and have nothing to show.
const ErrorRow errorRows[] = {
    {-102, VynDeviceControl::ConnectionError, QT_TRANSLATE_NOOP("QObject", "Connection error")},
    {-107, VynDeviceControl::FirmwareVersionError,
     QT_TRANSLATE_NOOP("QObject", "Incompatible device firmware version")},
    {-108, VynDeviceControl::FirmwareInfoError,
     QT_TRANSLATE_NOOP("QObject", "Failed to request firmware version information")},
    {-103, VynDeviceControl::DatabaseRequestError,
     QT_TRANSLATE_NOOP("QObject", "Failed to request database")},
    {-104, VynDeviceControl::DatabaseSyncError,
     QT_TRANSLATE_NOOP("QObject", "Failed to synchronize database")},
    {-105, VynDeviceControl::DatabaseDownloadError,
     QT_TRANSLATE_NOOP("QObject", "Failed to download database")},
    {-111, VynDeviceControl::KaraokeModeError,
     QT_TRANSLATE_NOOP("QObject", "Please switch device to the Karaoke mode")},
};

} // namespace

VynDeviceControl::Error VynDeviceControl::errorForCode(int code)
{
    for (const ErrorRow &row : errorRows) {
        if (row.code == code)
            return row.error;
    }
    return OtherError;
}

QString VynDeviceControl::errorDescriptionFor(Error error)
{
    for (const ErrorRow &row : errorRows) {
        if (row.error == error)
            return QCoreApplication::translate("QObject", row.description);
    }
    return QString();
}
