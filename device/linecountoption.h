#ifndef LINECOUNTOPTION_H
#define LINECOUNTOPTION_H

#include "vynapi.h"

#include <QMetaType>

// The number of lyric lines the device shows for a song.  The window and the
// controller carry it as the plain number of lines (0 meaning the device's
// own default); the client library has its own numbering.
enum class LineCountOption {
    Default = 0,
    TwoLines = 1,
    FourLines = 2,
};

// 0, 2 or 4; anything that is not a known option counts as the default.
int LineCountOptionToInt(LineCountOption option);

// 4 and 2 select their options; every other number falls back to the default
// so that a stale or hand-edited setting never reaches the device.
LineCountOption LineCountOptionFromInt(int lines);

// The client library's line count: 0 default, 1 two lines, 2 four lines.
vyn_line_count LineCountOptionTo_vyn_line_count(LineCountOption option);

// The reverse of the above for queue entries read from the device.
LineCountOption LineCountOptionFrom_vyn_line_count(int lines);

Q_DECLARE_METATYPE(LineCountOption)

#endif // LINECOUNTOPTION_H
