#include "scenetestsetup.h"

#include "accessibilitywalk.h"
#include "commentsstore.h"
#include "favouritesstore.h"
#include "fetchwatch.h"
#include "karsettings.h"
#include "keybindings.h"
#include "playerstatus.h"
#include "playlistmodel.h"
#include "playliststore.h"
#include "resettingmodel.h"
#include "scenelanguage.h"
#include "settingsfile.h"
#include "settingspropertymap.h"
#include "scenetypes.h"
#include "settingsdialog.h"
#include "warningwatch.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml>

SceneTestSetup::SceneTestSetup() = default;
SceneTestSetup::~SceneTestSetup() = default;

void SceneTestSetup::applicationAvailable()
{
    registerSceneTypes();
    qmlRegisterType<ResettingModel>("SceneTest", 1, 0, "ResettingModel");
    // The player panel binds to the real status, which the tests feed.
    qmlRegisterType<PlayerStatus>("SceneTest", 1, 0, "PlayerStatus");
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
    // The views of the previous file's store go before the store.
    m_dialog.reset();
    m_settingsFile.reset();
    m_settingsMap.reset();
    m_settings = std::make_unique<KarSettings>(m_dir.filePath(QStringLiteral("ip.ini")));
    // Every test file starts from the table's defaults, whatever the
    // locale of the machine that runs it.
    m_settingsMap = std::make_unique<SettingsPropertyMap>(*m_settings);
    m_settingsFile = std::make_unique<SettingsFile>(*m_settings);
    m_settingsFile->reset();
    m_dialog = std::make_unique<SettingsDialog>(*m_settings);
    new WarningWatch(engine); // owned by the engine
    m_language = std::make_unique<SceneLanguage>();
    m_fetchWatch = std::make_unique<FetchWatch>();

    QQmlContext *context = engine->rootContext();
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
    m_fetchWatch.reset();
    m_language.reset();
    m_dialog.reset();
    m_settingsFile.reset();
    m_settingsMap.reset();
    m_settings.reset();
}
