// Error kinds of the device adapter: which client codes they stand for and
// what the user is told about them.

#include "vyndevicecontrol.h"

#include "vynapi.h"

#include <QCoreApplication>

namespace {

struct ErrorRow {
    int code;
    VynDeviceControl::Error error;
    const char *description;
};

// Client codes without a row here (a failed bind, a device error line with
// an unknown word, anything new) are OtherError and have nothing to show.
const ErrorRow errorRows[] = {
    {VYN_ERR_CONNECTION, VynDeviceControl::ConnectionError,
     QT_TRANSLATE_NOOP("QObject", "Connection error")},
    {VYN_ERR_VERSION, VynDeviceControl::FirmwareVersionError,
     QT_TRANSLATE_NOOP("QObject", "Incompatible device firmware version")},
    {VYN_ERR_FWINFO, VynDeviceControl::FirmwareInfoError,
     QT_TRANSLATE_NOOP("QObject", "Failed to request firmware version information")},
    {VYN_ERR_CATALOGUE_INFO, VynDeviceControl::DatabaseRequestError,
     QT_TRANSLATE_NOOP("QObject", "Failed to request database")},
    {VYN_ERR_SYNC_REQUEST, VynDeviceControl::DatabaseSyncError,
     QT_TRANSLATE_NOOP("QObject", "Failed to synchronize database")},
    {VYN_ERR_SYNC_TRANSFER, VynDeviceControl::DatabaseDownloadError,
     QT_TRANSLATE_NOOP("QObject", "Failed to download database")},
    {VYN_ERR_NOT_KARAOKE_MODE, VynDeviceControl::KaraokeModeError,
     QT_TRANSLATE_NOOP("QObject", "Please switch device to the Karaoke mode")},
    // The controller words this one itself, with the program's own code.
    {VYN_ERR_ADDRESS, VynDeviceControl::AddressError, nullptr},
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
        if (row.error == error && row.description)
            return QCoreApplication::translate("QObject", row.description);
    }
    return QString();
}
