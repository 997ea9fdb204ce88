#ifndef WIDGETDIALOGS_H
#define WIDGETDIALOGS_H

#include "kardialogs.h"

// The controller's questions as Widgets boxes: a yes/no message box and a
// small user-name prompt, both modal and without parent.
class WidgetDialogs : public KarDialogs
{
public:
    bool confirm(const QString& question) override;
    QVariantMap askForUserName(const QString& question) override;
};

#endif // WIDGETDIALOGS_H
