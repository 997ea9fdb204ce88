#ifndef CONTROLLERHARNESS_H
#define CONTROLLERHARNESS_H

#include "karctrl.h"
#include "karsettings.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// One data folder for the whole test program (the protocol client is set up
// once per process with its paths), and a controller over it that talks to a
// simulated device on a loopback address.
class ControllerHarness
{
public:
    // Points XDG_DATA_HOME at a fresh folder and names the application; call
    // before the first controller is made.
    static bool setUpProcess();
    static QString home();
    static QString dataFolder();

    ControllerHarness();
    ~ControllerHarness();

    // Stores the address as "net/ip" and starts the controller.
    bool start(const QString& address);
    // Starts and waits for state ok.
    bool startAndWaitReady(const QString& address, int timeout = 20000);

    KarCtrl& ctrl() { return *m_ctrl; }
    KarSettings& settings() { return *m_settings; }

private:
    std::unique_ptr<KarSettings> m_settings;
    std::unique_ptr<KarCtrl> m_ctrl;
};

#endif // CONTROLLERHARNESS_H
