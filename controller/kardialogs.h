#ifndef KARDIALOGS_H
#define KARDIALOGS_H

#include <QString>
#include <QVariantMap>

// The two questions the scene asks the user through the controller.  The
// controller builds no window: the program hands it an implementation
// (Widgets boxes, app/), tests hand it one that answers by itself.  Both
// calls may run a nested event loop, so device events keep arriving while
// a question is open.
class KarDialogs
{
public:
    virtual ~KarDialogs() = default;

    // Yes/no question; true when the user said yes.
    virtual bool confirm(const QString& question) = 0;
    // A user name: "accepted" (bool, OK chosen) and "text" (what was typed,
    // also when cancelled).
    virtual QVariantMap askForUserName(const QString& question) = 0;
};

#endif // KARDIALOGS_H
