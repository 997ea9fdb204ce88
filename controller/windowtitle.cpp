/*
 * Builds window titles: the bare title when ready or without player text, else the state name or
 * player text in parentheses, or the state with a rounded progress percentage.
 */
#include "windowtitle.h"

#include <QtGlobal>

QString windowTitleForState(const QString& title, bool ready, const QString& stateName)
{
    return ready ? title : QStringLiteral("%1 (%2)").arg(title, stateName);
}

QString windowTitleForPlayer(const QString& title, const QString& playerText)
{
    return playerText.isEmpty() ? title : QStringLiteral("%1 (%2)").arg(title, playerText);
}

QString windowTitleForProgress(const QString& title, const QString& stateName, int n, int total)
{
    // A total of 0 gives 0 rather than dividing by zero; 3 of 8 gives 37.5, rounded to 38.
    const int percent = total == 0 ? 0 : qRound(double(n) / total * 100.0);
    return QStringLiteral("%1 %2 (%3%)").arg(title, stateName).arg(percent);
}
