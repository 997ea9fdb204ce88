#ifndef XCLOSE_H
#define XCLOSE_H

#include <QString>

// Asks a window to close the way a window manager does when the user clicks
// its close button: a WM_DELETE_WINDOW message.  The virtual X server runs
// without a window manager, and xdotool's own close destroys the window
// instead.  False when the display or the window cannot be reached.
bool askWindowToClose(const QString& display, const QString& window);

#endif // XCLOSE_H
