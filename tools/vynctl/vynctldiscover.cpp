// The discover command runs the protocol client's listing discovery on its
// own: it needs no data folder and connects to nothing, so it uses the
// client directly instead of the device adapter, which connects to a lone
// device that answers.

#include "vynctldiscover.h"

#include "vynapi.h"
#include "vynctlargs.h"
#include "vynctlsession.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// Lets a unique_ptr hand the client to vyn_api_free on every return path of runVynCtlDiscover,
// including the early error returns.
struct ClientFree {
    void operator()(vyn_client *c) const { vyn_api_free(c); }
};
using Client = std::unique_ptr<vyn_client, ClientFree>;

// Passes each pulled event to vyn_event_delete when its holder goes out of scope, so events that
// waitForList skips are disposed of as soon as the loop moves on.
struct EventFree {
    void operator()(vyn_event *e) const { vyn_event_delete(e); }
};
using Event = std::unique_ptr<vyn_event, EventFree>;

int badArgument(QTextStream &err, const QString &error)
{
    err << "vynctl: " << error << "\nTry 'vynctl --help'.\n";
    return ExitBadArgument;
}

// The first pass's list, pulled from a 50 ms timer: the wait between pulls
// is spent in the event loop, not spinning.  Null when the time ran out.
Event waitForList(vyn_client *client, int timeoutMs)
{
    // Stays null unless a devices event arrives before the single-shot timer ends the loop.
    Event list;
    QEventLoop loop;
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, &loop, [&] {
        vyn_event *e = nullptr;
        // Keeps pulling while the pull returns a positive value and no list has been found yet.
        // Events of other types are dropped at the end of each iteration.
        while (!list && vyn_event_pull(client, &e) > 0) {
            Event pulled(e);
            if (pulled->type == VYN_EVENT_DEVICES)
                list = std::move(pulled);
        }
        if (list)
            loop.quit();
    });
    // Ends the wait after the whole timeout even when no list arrives; the pump's 50 ms ticks may
    // quit the loop sooner.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    pump.start(50);
    loop.exec();
    return list;
}

} // namespace

QString vynCtlDiscoverUsage()
{
    return QStringLiteral("\n"
                          "Devices on the network (nothing is connected):\n"
                          "  vynctl discover [--json] [--timeout SEC] [IPv4...]\n"
                          "  Lists the devices that answer one discovery pass, one line each:\n"
                          "  the address and the name the device gives.  The addresses, when\n"
                          "  given, are asked instead of the network's broadcast addresses\n"
                          "  (at most 32).  Exit code 3 when no device answers.\n");
}

int runVynCtlDiscover(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    // Every --json is removed; any count above zero switches the output to a JSON array.
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    // Options every command takes; listing needs neither folder nor details.
    args.removeAll(QStringLiteral("--verbose"));
    QString ignored;
    // --data is accepted only so that shared command lines still work. Its value is read and then
    // thrown away.
    if (!takeValue(&args, QStringLiteral("data"), &ignored))
        return badArgument(err, QStringLiteral("--data needs a value"));
    QString timeoutText;
    bool present = false;
    if (!takeValue(&args, QStringLiteral("timeout"), &timeoutText, &present))
        return badArgument(err, QStringLiteral("--timeout needs a value"));
    // Ten seconds unless --timeout is given. The largest allowed value, 3600, becomes 3,600,000
    // ms, which still fits an int.
    int timeoutSeconds = 10;
    if (present) {
        bool ok = false;
        timeoutSeconds = timeoutText.toInt(&ok, 10);
        if (!ok || timeoutSeconds < 1 || timeoutSeconds > 3600)
            return badArgument(
                err, QStringLiteral("--timeout must be a number from 1 to 3600, not \"%1\"")
                         .arg(timeoutText));
    }
    // Only the first "discover" is removed. A second one is left among the addresses and fails the
    // IPv4 check below.
    const int command = args.indexOf(QStringLiteral("discover"));
    if (command >= 0)
        args.removeAt(command);
    std::vector<QByteArray> addresses;
    // Any remaining word starting with "--" is refused here, including global options such as
    // --host that discover does not take.
    for (const QString &a : args) {
        if (a.startsWith(QLatin1String("--")))
            return badArgument(err, QStringLiteral("unknown option \"%1\" for discover").arg(a));
        addresses.push_back(a.toLatin1());
    }

    vyn_client *made = nullptr;
    // The files are never opened: listing connects to nothing.
    if (vyn_api_init(&made, "", "", "", "") != 0) {
        err << "vynctl: the protocol client cannot be set up\n";
        return ExitLocalProblem;
    }
    Client client(made);
    // The pointers point into addresses, which stays unchanged until the function returns. With no
    // addresses the count passed is zero.
    std::vector<const char *> targets;
    for (const QByteArray &a : addresses)
        targets.push_back(a.constData());
    const int set = vyn_set_discovery_targets(client.get(), targets.data(), targets.size());
    // VYN_ERR_RANGE is singled out to report the address limit. Every other nonzero result is
    // reported as addresses that are not IPv4.
    if (set == VYN_ERR_RANGE)
        return badArgument(
            err,
            QStringLiteral("at most %1 addresses can be asked").arg(VYN_DISCOVERY_MAX_DEVICES));
    if (set != 0)
        return badArgument(err, QStringLiteral("the addresses must be IPv4 addresses"));
    if (vyn_discover(client.get()) != 0) {
        err << "vynctl: the discovery socket cannot be opened\n";
        return ExitLocalProblem;
    }

    const Event list = waitForList(client.get(), timeoutSeconds * 1000);
    // The client is disconnected before printing, so nothing is left open while output is written.
    vyn_disconnect(client.get());
    // A timed-out wait counts as zero devices, so both output forms print nothing and the exit
    // code below becomes ExitUnreachable.
    const int count = list ? list->data.device_list.count : 0;
    if (json) {
        QJsonArray devices;
        for (int i = 0; i < count; ++i) {
            const vyn_device_t &d = list->data.device_list.devices[i];
            devices.append(QJsonObject{{QStringLiteral("address"), QLatin1String(d.address)},
                                       {QStringLiteral("name"), QLatin1String(d.name)}});
        }
        // Even with no device, the JSON form prints "[]", so a script always gets a parsable line
        // on stdout.
        out << QJsonDocument(devices).toJson(QJsonDocument::Compact) << '\n';
    } else {
        for (int i = 0; i < count; ++i) {
            const vyn_device_t &d = list->data.device_list.devices[i];
            out << d.address << ' ' << d.name << '\n';
        }
    }
    // Standard output is flushed before the error line goes to stderr, so any device lines appear
    // before the "no device" message.
    out.flush();
    if (count == 0) {
        err << "vynctl: no device answered\n";
        return ExitUnreachable;
    }
    return ExitOk;
}
