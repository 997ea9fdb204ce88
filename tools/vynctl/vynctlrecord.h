#ifndef VYNCTLRECORD_H
#define VYNCTLRECORD_H

#include "queueentry.h"
#include "vynfwinfo.h"

#include <QJsonObject>
#include <QString>

#include <vector>

// One thing vynctl prints: a readable line, or one JSON object per line
// with --json.  The same record serves device events and command results.
struct VynCtlRecord {
    QString kind;
    QString text;
    QJsonObject fields;
};

QString stateName(int state);

VynCtlRecord connectionRecord(int state);
VynCtlRecord errorRecord(int code, const QString &kindName, const QString &description);
VynCtlRecord firmwareRecord(const VynFwInfo &firmware);
VynCtlRecord downloadStartedRecord();
VynCtlRecord downloadProgressRecord(int current, int total);
VynCtlRecord queueRecord(const QueueEntries &list);
VynCtlRecord playerStateRecord(bool running, int position, int duration, int num, int key,
                               int tempo, int melody);
VynCtlRecord playerStateLongRecord(int num, const QString &title, const QString &artist);
VynCtlRecord counterRecord(int value);
VynCtlRecord numberListRecord(const QString &kind, const std::vector<int> &numbers);
VynCtlRecord blackListStateRecord(bool enabled);

// The line to print for a record.
QString recordLine(const VynCtlRecord &record, bool json);

#endif // VYNCTLRECORD_H
