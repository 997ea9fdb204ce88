#ifndef SCENETESTSETUP_H
#define SCENETESTSETUP_H

#include <QObject>
#include <QTemporaryDir>

#include <memory>

class CommentsStore;
class DevSimProcess;
class FavouritesStore;
class FetchWatch;
class KarCtrl;
class KarSettings;
class PlaylistModel;
class PlaylistStore;
class QQmlEngine;
class SceneLanguage;
class SettingsDialog;
class SettingsPropertyMap;
class SettingsFile;
class TestDevice;
class TestDialogs;

// Gives the scene under test what the program publishes: the module's C++
// types, registered as the program registers them, the scaling values, the
// real settings store ("karsettings", in a folder of the test's own; a case
// seeds and reads it through "settingsFile") and the real settings dialog.
// The controller is the real one ("karctrl" and its models, published by
// the program's own publishController()), made once for the whole run on
// a data folder of the test's own and connected to one simulated device
// on 127.0.0.191 (VYN_SCENE_DEVICE names another) with a small generated
// catalogue; the tests start when it is online and the catalogue open.
// Its searches of the network ask that device's address alone.
// "device" is that device: the lines it received, and send(line) to make
// it report something.  "dialogs" answers the controller's questions as a
// case set them.  The test files share the device and the controller, so
// each case leaves or puts them in a known state (device.reset()).  A test
// that lays out a component which takes its model as a property may still
// fill a ListModel of its own.  A test fails when the QML engine reports a
// warning while it runs (see WarningWatch); "sceneLanguage" switches the
// scene to Russian and back; "accessibilityWalk" lists what a screen reader
// would miss; "keyBindings" is the program's table of shortcuts;
// "fetchWatch" counts what the scene fetches (one listener for the run:
// the catalogue's markup songs point at it).  The favourites, comments and
// background audio playlist are the real stores, on the test's own storage
// folder.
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
    void startDevice();

    QTemporaryDir m_dir;
    std::unique_ptr<DevSimProcess> m_sim;
    std::unique_ptr<KarSettings> m_settings;
    std::unique_ptr<TestDialogs> m_dialogs;
    std::unique_ptr<KarCtrl> m_ctrl;
    std::unique_ptr<TestDevice> m_device;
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
