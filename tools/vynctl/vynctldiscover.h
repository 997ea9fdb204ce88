#ifndef VYNCTLDISCOVER_H
#define VYNCTLDISCOVER_H

#include <QStringList>
#include <QTextStream>

// "vynctl discover": asks the network which devices are there and prints
// one line per device that answers one discovery pass ("ADDRESS NAME", or a
// JSON array with --json), connecting to none.  With addresses, those are
// asked instead of the network's broadcast addresses.  Returns a vynctl
// exit code: 0 when at least one device answered, 3 when none did.
int runVynCtlDiscover(const QStringList &arguments, QTextStream &out, QTextStream &err);

// The lines of --help for the command.
QString vynCtlDiscoverUsage();

#endif // VYNCTLDISCOVER_H
