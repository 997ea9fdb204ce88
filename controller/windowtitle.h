#ifndef WINDOWTITLE_H
#define WINDOWTITLE_H

#include <QString>

// The window title is always rebuilt from the plain title text, so the
// controller signal that came last decides what it shows.

// After a state change: the plain title when ready, else the state's name
// in parentheses.
QString windowTitleForState(const QString& title, bool ready, const QString& stateName);

// After a player change: playerText is empty when nothing plays ("Playing"
// or "Paused" otherwise, translated by the caller).
QString windowTitleForPlayer(const QString& title, const QString& playerText);

// During a download or an index build: the state's name and the rounded
// percentage; a report without a total counts as 0 %.
QString windowTitleForProgress(const QString& title, const QString& stateName, int n, int total);

#endif // WINDOWTITLE_H
