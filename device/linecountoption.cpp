/*
 * Translates the line-count option to and from the plain line number used by the window and the
 * settings, and to and from the client library's numbering.
 */
#include "linecountoption.h"

int LineCountOptionToInt(LineCountOption option)
{
    switch (option) {
    case LineCountOption::TwoLines:
        return 2;
    case LineCountOption::FourLines:
        return 4;
    case LineCountOption::Default:
        break;
    }
    // Default, and any value outside the enum, maps to 0.
    return 0;
}

LineCountOption LineCountOptionFromInt(int lines)
{
    switch (lines) {
    case 4:
        return LineCountOption::FourLines;
    case 2:
        return LineCountOption::TwoLines;
    default:
        return LineCountOption::Default;
    }
}

vyn_line_count LineCountOptionTo_vyn_line_count(LineCountOption option)
{
    switch (option) {
    case LineCountOption::FourLines:
        return VYN_LINE_COUNT_FOUR;
    case LineCountOption::TwoLines:
        return VYN_LINE_COUNT_TWO;
    case LineCountOption::Default:
        break;
    }
    return VYN_LINE_COUNT_DEFAULT;
}

// Takes an int because entries read from the device may carry any number. Unknown numbers become
// Default.
LineCountOption LineCountOptionFrom_vyn_line_count(int lines)
{
    switch (lines) {
    case VYN_LINE_COUNT_FOUR:
        return LineCountOption::FourLines;
    case VYN_LINE_COUNT_TWO:
        return LineCountOption::TwoLines;
    default:
        return LineCountOption::Default;
    }
}
