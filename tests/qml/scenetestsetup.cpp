#include "scenetestsetup.h"

#include "accessibilitywalk.h"
#include "cataloguesongs.h"
#include "commentsstore.h"
#include "devsimprocess.h"
#include "favouritesstore.h"
#include "fetchwatch.h"
#include "karconnection.h"
#include "karctrl.h"
#include "karsettings.h"
#include "keybindings.h"
#include "playerstatus.h"
#include "playlistmodel.h"
#include "playliststore.h"
#include "scenecontroller.h"
#include "scenelanguage.h"
#include "settingsfile.h"
#include "settingspropertymap.h"
#include "scenetypes.h"
#include "settingsdialog.h"
#include "settingskeys.h"
#include "testdevice.h"
#include "testdialogs.h"
#include "vynapi.h"
#include "vyndevicecontrol.h"
#include "warningwatch.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml>
#include <QtTest>

#include <cstdlib>

namespace {

// No other test listens here, so the tests of the scene may run beside
// them; a second run of the scene tests at the same time names another
// address in VYN_SCENE_DEVICE.
QString deviceAddress()
{
    const QString given = qEnvironmentVariable("VYN_SCENE_DEVICE");
    return given.isEmpty() ? QStringLiteral("127.0.0.191") : given;
}

[[noreturn]] void giveUp(const char* why)
{
    qCritical("scene tests cannot start: %s", why);
    std::exit(1);
}

} // namespace

SceneTestSetup::SceneTestSetup() = default;
SceneTestSetup::~SceneTestSetup() = default;

void SceneTestSetup::applicationAvailable()
{
    registerSceneTypes();
    // The player panel's texts are checked on a status of the test's own.
    qmlRegisterType<PlayerStatus>("SceneTest", 1, 0, "PlayerStatus");
    startDevice();
}

void SceneTestSetup::startDevice()
{
    if (!m_dir.isValid())
        giveUp("no temporary folder");
    const QString address = deviceAddress();
    if (!address.startsWith(QLatin1String("127.")))
        giveUp("VYN_SCENE_DEVICE is not a loopback address");
    const QString catalogue = m_dir.filePath(QStringLiteral("catalogue"));
    if (!generateCatalogue(QStringLiteral(VYN_DEVSIM_PATH), catalogue, 300, 1))
        giveUp("no catalogue generated");
    // The highest numbers carry texts the layout and markup cases need.
    const QString db = QDir(catalogue).filePath(QStringLiteral("content.db"));
    const std::vector<int> songs = firstSongs(db, 300);
    if (songs.size() != 300)
        giveUp("the catalogue has not the songs asked for");
    const std::vector<int> longSongs(songs.end() - 12, songs.end());
    const std::vector<int> markupSongs(songs.end() - 21, songs.end() - 12);
    m_fetchWatch = std::make_unique<FetchWatch>();
    const QString markup = QStringLiteral("<img src=\"http://127.0.0.1:%1/x.png\" width=10 "
                                          "height=10><b>Bad</b>")
                               .arg(m_fetchWatch->port());
    if (!setSongTexts(db, longSongs,
                      QStringLiteral("Ой, то не вечер, то не вечер, мне малым-мало спалось"),
                      QStringLiteral("Государственный академический русский народный хор "
                                     "имени Пятницкого"))
        || !setSongTexts(db, markupSongs, markup, markup))
        giveUp("the catalogue's texts were not set");
    m_sim = std::make_unique<DevSimProcess>();
    m_sim->setLogPath(m_dir.filePath(QStringLiteral("device.log")));
    QString error;
    if (!m_sim->start(QStringLiteral(VYN_DEVSIM_PATH), address, catalogue, {}, &error))
        giveUp(qPrintable(error));

    const QString data = m_dir.filePath(QStringLiteral("data"));
    if (!QDir().mkpath(data))
        giveUp("no data folder");
    m_settings = std::make_unique<KarSettings>(m_dir.filePath(QStringLiteral("ip.ini")));
    m_settings->setValue(QString::fromLatin1(SettingsKey::DeviceIp), address);
    m_dialogs = std::make_unique<TestDialogs>();
    m_ctrl = std::make_unique<KarCtrl>(data);
    // A search of the network from a case asks the run's device alone:
    // never the machine's networks, nor another run's device.
    const QByteArray target = address.toLatin1();
    const char* targets[] = {target.constData()};
    if (vyn_set_discovery_targets(m_ctrl->device()->client(), targets, 1) != 0)
        giveUp("the search of the network could not be kept to the device");
    m_ctrl->setSettings(m_settings.get());
    m_ctrl->setDialogs(m_dialogs.get());
    m_ctrl->setTitleText(QStringLiteral("VYN Manager v." VYN_VERSION));
    if (!m_ctrl->start())
        giveUp("the controller did not start");
    // A first start downloads the catalogue and builds its index: generous
    // on a loaded machine.
    if (!QTest::qWaitFor([this] { return m_ctrl->connection()->state() == KarConnection::Ok; },
                         60000))
        giveUp("the controller did not get online with the catalogue open");
    m_device = std::make_unique<TestDevice>(*m_sim, *m_ctrl, address, markup);
    m_device->setSpecialSongs(longSongs, markupSongs);
    if (m_device->songs().size() != 300)
        giveUp("the catalogue is not the generated one");
}

void SceneTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    // Comments and other local databases go to a folder of the test's own.
    const QString storage = m_dir.filePath(QStringLiteral("storage"));
    engine->setOfflineStoragePath(storage);
    // The previous file's scene is gone: its stores go too.
    m_playlist.reset();
    m_playlistStore.reset();
    m_comments.reset();
    m_favourites.reset();
    m_favourites = std::make_unique<FavouritesStore>(storage);
    m_comments = std::make_unique<CommentsStore>(storage);
    m_playlistStore = std::make_unique<PlaylistStore>(storage);
    m_playlist = std::make_unique<PlaylistModel>(m_playlistStore.get());
    // The views of the previous file's store go; the store stays, since
    // the controller follows it.
    m_dialog.reset();
    m_settingsFile.reset();
    m_settingsMap.reset();
    // Every test file starts from the table's defaults, whatever the
    // locale of the machine that runs it; the device's address stays the
    // simulated device's.
    m_settingsMap = std::make_unique<SettingsPropertyMap>(*m_settings);
    m_settingsFile = std::make_unique<SettingsFile>(
        *m_settings, QStringList{QString::fromLatin1(SettingsKey::DeviceIp)});
    m_settingsFile->reset();
    m_dialogs->reset();
    m_dialog = std::make_unique<SettingsDialog>(*m_settings);
    new WarningWatch(engine); // owned by the engine
    m_language = std::make_unique<SceneLanguage>();
    m_fetchWatch->reset();

    QQmlContext *context = engine->rootContext();
    publishController(context, *m_ctrl);
    context->setContextProperty(QStringLiteral("device"), m_device.get());
    context->setContextProperty(QStringLiteral("dialogs"), m_dialogs.get());
    context->setContextProperty(QStringLiteral("karsettings"), m_settingsMap.get());
    context->setContextProperty(QStringLiteral("settingsFile"), m_settingsFile.get());
    context->setContextProperty(QStringLiteral("settings"), m_dialog.get());
    context->setContextProperty(QStringLiteral("sceneLanguage"), m_language.get());
    context->setContextProperty(QStringLiteral("fetchWatch"), m_fetchWatch.get());
    context->setContextProperty(QStringLiteral("favouritesStore"), m_favourites.get());
    context->setContextProperty(QStringLiteral("commentsStore"), m_comments.get());
    context->setContextProperty(QStringLiteral("bgaPlaylist"), m_playlist.get());
    context->setContextProperty(QStringLiteral("scalingFactor"), 1.0);
    context->setContextProperty(QStringLiteral("logicalDpi"), 96.0);
    context->setContextProperty(QStringLiteral("hotReloadEnabled"), false);
    context->setContextProperty(QStringLiteral("keyBindings"), new KeyBindings(context));
    context->setContextProperty(QStringLiteral("accessibilityWalk"),
                                new AccessibilityWalk(context));
    context->setContextProperty(QStringLiteral("appTitle"),
                                QStringLiteral("VYN Manager v." VYN_VERSION));
}

void SceneTestSetup::cleanupTestCase()
{
    m_playlist.reset();
    m_playlistStore.reset();
    m_comments.reset();
    m_favourites.reset();
    m_language.reset();
    m_dialog.reset();
    m_settingsFile.reset();
    m_settingsMap.reset();
    m_device.reset();
    m_ctrl.reset();
    m_dialogs.reset();
    m_settings.reset();
    m_sim.reset();
    m_fetchWatch.reset();
}
