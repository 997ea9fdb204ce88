/*
 * Sets up where the test process keeps its data, and builds controllers wired to a settings file
 * and to simulated devices. setUpProcess must run before the first controller: it points
 * XDG_DATA_HOME at a temporary folder that lives as long as the process. Each ControllerHarness
 * owns a KarSettings on folder/ip.ini and a KarCtrl that is handed those settings.
 * ConnectedController::start works in a fixed order: catalogue, simulator, harness, then the
 * sorted song numbers. Any failed step returns false.
 */
#include "controllerharness.h"

#include "datafolder.h"
#include "songmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

#include <algorithm>

namespace {

QTemporaryDir& homeDir()
{
    // A function-local static, so the folder is made on first use and kept until the program
    // exits.
    static QTemporaryDir dir;
    return dir;
}

} // namespace

bool ControllerHarness::setUpProcess()
{
    if (!homeDir().isValid())
        return false;
    qputenv("XDG_DATA_HOME", homeDir().path().toLocal8Bit());
    QCoreApplication::setApplicationName(QStringLiteral("VYN Manager"));
    return QDir().mkpath(dataFolderPath());
}

QString ControllerHarness::home()
{
    return homeDir().path();
}

QString ControllerHarness::dataFolder()
{
    return dataFolderPath();
}

ControllerHarness::ControllerHarness(const QString& folder)
    : m_settings(std::make_unique<KarSettings>(QDir(folder).filePath(QStringLiteral("ip.ini"))))
    , m_ctrl(std::make_unique<KarCtrl>(folder))
{
    m_ctrl->setSettings(m_settings.get());
}

ControllerHarness::~ControllerHarness()
{
    // Releases the controller first, while the settings passed to it through setSettings still
    // exist.
    m_ctrl.reset();
}

bool ControllerHarness::start(const QString& address)
{
    m_settings->setValue(QStringLiteral("net/ip"), address);
    return m_ctrl->start();
}

bool ControllerHarness::startAndWaitReady(const QString& address, int timeout)
{
    if (!start(address))
        return false;
    // Polls the connection state and gives false if it is not Ok within timeout milliseconds.
    return QTest::qWaitFor([this] { return connection().state() == KarConnection::Ok; }, timeout);
}

ConnectedController::~ConnectedController()
{
    stop();
}

bool ConnectedController::start(const QString& address, const QStringList& extra)
{
    if (!m_dir.isValid())
        return false;
    const QString catalogue = m_dir.filePath(QStringLiteral("catalogue"));
    if (!generateCatalogue(QStringLiteral(VYN_DEVSIM_PATH), catalogue, 300, 1))
        return false;
    m_sim.setLogPath(m_dir.filePath(QStringLiteral("device.log")));
    if (!m_sim.start(QStringLiteral(VYN_DEVSIM_PATH), address, catalogue, extra))
        return false;
    m_harness = std::make_unique<ControllerHarness>();
    if (!m_harness->startAndWaitReady(address))
        return false;
    m_songs = ctrl().songModel()->songNumbers();
    std::sort(m_songs.begin(), m_songs.end());
    // Fails unless the controller's model lists exactly the 300 generated songs.
    return m_songs.size() == 300;
}

void ConnectedController::stop()
{
    // The harness goes before the simulator, so the controller is torn down while the device still
    // runs.
    m_harness.reset();
    m_sim.stop();
}
