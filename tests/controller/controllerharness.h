#ifndef CONTROLLERHARNESS_H
#define CONTROLLERHARNESS_H

#include "devsimprocess.h"
#include "karconnection.h"
#include "karctrl.h"
#include "karplayback.h"
#include "karsettings.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// One data folder for the whole test program, unless a test gives its
// controller another, and a controller over it that talks to a simulated
// device on a loopback address.
class ControllerHarness
{
public:
    // Points XDG_DATA_HOME at a fresh folder and names the application; call
    // before the first controller is made.
    static bool setUpProcess();
    static QString home();
    static QString dataFolder();

    // A controller whose files (catalogue, index cache, singers, settings)
    // go to folder.
    explicit ControllerHarness(const QString& folder = dataFolder());
    ~ControllerHarness();

    // Stores the address as "net/ip" and starts the controller.
    bool start(const QString& address);
    // Starts and waits for state ok.
    bool startAndWaitReady(const QString& address, int timeout = 20000);

    KarCtrl& ctrl() { return *m_ctrl; }
    KarConnection& connection() { return *m_ctrl->connection(); }
    KarSettings& settings() { return *m_settings; }

private:
    std::unique_ptr<KarSettings> m_settings;
    std::unique_ptr<KarCtrl> m_ctrl;
};

// A simulated device on its own address with a generated catalogue of 300
// songs, and a controller connected to it and ready.
class ConnectedController
{
public:
    ~ConnectedController();

    // `extra` are further options of the simulated device.
    bool start(const QString& address, const QStringList& extra = {});
    void stop();

    KarCtrl& ctrl() { return m_harness->ctrl(); }
    KarConnection& connection() { return m_harness->connection(); }
    DevSimProcess& sim() { return m_sim; }
    // How many lines the device has received so far.
    int mark() const { return m_sim.receivedLines().size(); }
    // The catalogue's song numbers, ascending.
    int song(int i) const { return m_songs.at(size_t(i)); }
    QString n(int i) const { return QString::number(song(i)); }
    const std::vector<int>& songs() const { return m_songs; }

private:
    QTemporaryDir m_dir;
    std::vector<int> m_songs;
    DevSimProcess m_sim;
    std::unique_ptr<ControllerHarness> m_harness;
};

#endif // CONTROLLERHARNESS_H
