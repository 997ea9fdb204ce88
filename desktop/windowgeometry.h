#ifndef WINDOWGEOMETRY_H
#define WINDOWGEOMETRY_H

#include <QRect>
#include <QVariant>
#include <Qt>

#include <optional>

class KarSettings;

// The window's place and state between runs ("main/geometry" and
// "main/window_state").

// The saved rectangle with its size cut to the available screen area (a
// negative size becomes 0); the saved position is kept.  None when nothing
// usable was saved, and the window is then centred.
std::optional<QRect> restoredGeometry(const QVariant& saved, const QRect& available);

// The saved window state when it reads as a number, else 0.
int restoredWindowState(const QVariant& saved);

// Stores the state (minimised, maximised and full screen only) and, for a
// normal window, its geometry; a maximised window leaves the last normal
// geometry in place.
void storeWindow(KarSettings& settings, Qt::WindowStates states, const QRect& geometry);

#endif // WINDOWGEOMETRY_H
