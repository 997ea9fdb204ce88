#include "controllerharness.h"

#include "datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

namespace {

QTemporaryDir& homeDir()
{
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

ControllerHarness::ControllerHarness()
    : m_settings(std::make_unique<KarSettings>(QDir(dataFolderPath()).filePath(QStringLiteral("ip.ini"))))
    , m_ctrl(std::make_unique<KarCtrl>())
{
    m_ctrl->setSettings(m_settings.get());
}

ControllerHarness::~ControllerHarness()
{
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
    return QTest::qWaitFor([this] { return m_ctrl->state() == KarCtrl::ok; }, timeout);
}
