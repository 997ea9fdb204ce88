#ifndef SCENETESTSETUP_H
#define SCENETESTSETUP_H

#include <QObject>
#include <QTemporaryDir>

#include <memory>

class CommentsStore;
class FavouritesStore;
class FetchWatch;
class KarSettings;
class PlaylistModel;
class PlaylistStore;
class QQmlEngine;
class SceneLanguage;
class SettingsDialog;
class SettingsPropertyMap;
class SettingsFile;

// Gives the scene under test what the program publishes: the module's C++
// types, registered as the program registers them, the scaling values, the
// real settings store ("karsettings", in a folder of the test's own; a case
// seeds and reads it through "settingsFile") and the real settings dialog.
// The controller and the models themselves are stand-ins written in QML by
// each test.  A test fails when the QML engine reports a
// warning while it runs (see WarningWatch); "sceneLanguage" switches the scene
// to Russian and back; "accessibilityWalk" lists what a screen reader would
// miss; "keyBindings" is the program's table of shortcuts; "fetchWatch" counts
// what the scene fetches.  The favourites, comments and background audio
// playlist are the real stores, on the test's own storage folder.
class SceneTestSetup : public QObject
{
    Q_OBJECT
public:
    SceneTestSetup();
    ~SceneTestSetup() override;

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *engine);
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<KarSettings> m_settings;
    std::unique_ptr<SettingsPropertyMap> m_settingsMap;
    std::unique_ptr<SettingsFile> m_settingsFile;
    std::unique_ptr<SettingsDialog> m_dialog;
    std::unique_ptr<SceneLanguage> m_language;
    std::unique_ptr<FetchWatch> m_fetchWatch;
    std::unique_ptr<FavouritesStore> m_favourites;
    std::unique_ptr<CommentsStore> m_comments;
    std::unique_ptr<PlaylistStore> m_playlistStore;
    std::unique_ptr<PlaylistModel> m_playlist;
};

#endif // SCENETESTSETUP_H
