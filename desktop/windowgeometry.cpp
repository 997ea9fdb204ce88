/*
 * Converts the window's saved place and state between settings values and window properties, with
 * fallbacks for missing or unreadable values.
 */
#include "windowgeometry.h"

#include "karsettings.h"
#include "settingskeys.h"

#include <QtGlobal>

std::optional<QRect> restoredGeometry(const QVariant& saved, const QRect& available)
{
    if (!saved.canConvert<QRect>())
        return std::nullopt;
    QRect rect = saved.toRect();
    // Only the size is bounded. For example, a saved 3000 by 500 on a 1920-wide area becomes 1920
    // by 500.
    rect.setWidth(qBound(0, rect.width(), available.width()));
    rect.setHeight(qBound(0, rect.height(), available.height()));
    return rect;
}

int restoredWindowState(const QVariant& saved)
{
    bool isInt = false;
    const int state = saved.toInt(&isInt);
    return isInt ? state : 0;
}

void storeWindow(KarSettings& settings, Qt::WindowStates states, const QRect& geometry)
{
    // The active bit says nothing about the next start.
    const int kept =
        int(states) & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    settings.setValue(QString::fromLatin1(SettingsKey::WindowState), kept);
    if (kept == 0)
        settings.setValue(QString::fromLatin1(SettingsKey::Geometry), geometry);
}
