#ifndef ERRORCODES_H
#define ERRORCODES_H

// The program's own error codes, shown to the user at the end of an error
// message ("Error code: %1.") so that support can tell the cases apart.
// Device and protocol errors bring their own (negative) codes.
namespace ErrorCode {
constexpr int StartupFailed = 110;  // start-up stopped by a known failure
constexpr int StartupUnknown = 111; // start-up stopped by anything else
constexpr int Catalogue = 112;      // the catalogue or its index cannot be used
constexpr int InvalidAddress = 113; // the device address set cannot be used
constexpr int FirmwareTooOld = 116; // the device runs firmware older than supported
} // namespace ErrorCode

#endif // ERRORCODES_H
