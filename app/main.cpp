// Entry point: brings the application up in a fixed order, runs the event
// loop and stores the window on the way out.  Everything here only wires
// the libraries together.
#include "bgaserver.h"
#include "commentsstore.h"
#include "datafolder.h"
#include "favouritesmigration.h"
#include "favouritesstore.h"
#include "instancelock.h"
#include "guestsession.h"
#include "karrequests.h"
#include "historycatalogue.h"
#include "historymodel.h"
#include "historyrecorder.h"
#include "historystore.h"
#include "karconnection.h"
#include "karctrl.h"
#include "keybindings.h"
#include "karsingers.h"
#include "karsearch.h"
#include "karsettings.h"
#include "favouritesongs.h"
#include "languages.h"
#include "errorcodes.h"
#include "errormessage.h"
#include "loghandler.h"
#include "playlistmodel.h"
#include "playliststore.h"
#include "queuemodel.h"
#include "scenecontroller.h"
#include "sceneresources.h"
#include "scenetypes.h"
#include "settingsdialog.h"
#include "settingskeys.h"
#include "settingspropertymap.h"
#include "singleapplication.h"
#include "songbookexport.h"
#include "songmodel.h"
#include "songpopularity.h"
#include "startupfailure.h"
#include "windowgeometry.h"
#include "widgetdialogs.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QStandardPaths>
#include <QTranslator>
#include <QtQml>

#include <clocale>
#include <memory>
#include <stdexcept>

namespace {

QString titleText()
{
    return QStringLiteral("VYN Manager v." VYN_VERSION);
}

QUrl sceneSource()
{
#ifdef VYN_SCENE_SOURCE
    return QUrl(QStringLiteral(VYN_SCENE_SOURCE));
#else
    return QUrl(QStringLiteral("qrc:///qml/VynManager/Main.qml"));
#endif
}

void setSceneConstants(QQmlContext* context)
{
    context->setContextProperty(QStringLiteral("scalingFactor"), 1.0);
    context->setContextProperty(QStringLiteral("logicalDpi"),
                                QGuiApplication::primaryScreen()->logicalDotsPerInch());
    context->setContextProperty(QStringLiteral("appTitle"), titleText());
    context->setContextProperty(QStringLiteral("hotReloadEnabled"), false);
    // The shortcuts the scene binds and its help overlay lists.
    context->setContextProperty(QStringLiteral("keyBindings"), new KeyBindings(context));
}

// Compiles the scene on the QML engine's loader thread while this thread
// turns the event loop, and with it the device connection that has just
// started; the view then makes the scene from what the engine keeps
// compiled.  Errors are left to the view's own load, which reports them.
void compileScene(QQmlEngine* engine, const QUrl& source)
{
    QQmlComponent component(engine);
    QEventLoop loop;
    QObject::connect(&component, &QQmlComponent::statusChanged, &loop, &QEventLoop::quit);
    component.loadUrl(source, QQmlComponent::Asynchronous);
    while (component.isLoading())
        loop.exec();
}

void restoreGeometry(QQuickView& view, SingleApplication& app, KarSettings& settings)
{
    const std::optional<QRect> rect =
        restoredGeometry(settings.value(QString::fromLatin1(SettingsKey::Geometry)),
                         QGuiApplication::primaryScreen()->availableGeometry());
    if (rect)
        view.setGeometry(*rect);
    else
        app.centerWindow();
}

void installTranslation(KarSettings& settings, QTranslator& translator)
{
    const QString key = QString::fromLatin1(SettingsKey::Language);
    // Nothing stored: a first start, whose language follows the system
    // until the user picks one; so nothing is written for it either.
    unsigned language = settings.read(key).toUInt();
    if (!AppLanguage::isOffered(language))
        language = AppLanguage::Russian;
    if (settings.value(key).isValid())
        settings.setValue(key, language);
    if (language != AppLanguage::Russian)
        return; // the source texts are English
    const bool loaded = translator.load(QStringLiteral(":/lang_ru"));
    qDebug("load translations... %s", loaded ? "OK" : "FAIL");
    QCoreApplication::installTranslator(&translator);
}

} // namespace

int main(int argc, char* argv[])
{
    SingleApplication app(argc, argv, InstanceLock::key());
    initSceneResources();
    QCoreApplication::setApplicationName(programName());

    // The one place that decides the data folder; everything below is
    // handed it.
    const QString dataFolder = dataFolderPath();
    KarSettings settings(QDir(dataFolder).filePath(QStringLiteral("ip.ini")));
    app.setSettings(&settings);
    QApplication::setWindowIcon(QIcon(QStringLiteral("app.icns")));

    if (QCoreApplication::arguments().contains(QStringLiteral("-debug")))
        setupLogHandler();

    qDebug("VYN Manager v.%s %s %s", VYN_VERSION, __DATE__, __TIME__);

    QFont font = QApplication::font();
    font.setPointSize(10);
    QApplication::setFont(font);

    if (app.isRunning()) {
        qDebug() << "another instance of application is already running, exiting";
        app.sendMessage(QStringLiteral("message from other instance."));
        return 0;
    }

    qDebug() << "dpi: " << QGuiApplication::primaryScreen()->logicalDotsPerInch();

    const QString offlineStorage =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DataLocation)).absolutePath();

    // Declared before the background audio server, so that on every way out
    // of main the server, which borrows the controller's device adapter,
    // goes first.
    std::unique_ptr<KarCtrl> karctrl;
    // Every song the device plays goes into the evening's history; the
    // recorder follows the controller's device adapter, so it goes first.
    HistoryStore historyStore;
    std::unique_ptr<HistoryRecorder> historyRecorder;
    // The history view and the songbook dialog read these; the scene goes
    // before them.
    std::unique_ptr<HistoryModel> historyModel;
    std::unique_ptr<SongbookExport> songbook;
    auto bgaServer = std::make_unique<BGAServer>();
    // What the scene keeps in its local storage; the scene goes before them.
    FavouritesStore favouritesStore(offlineStorage);
    CommentsStore commentsStore(offlineStorage);
    PlaylistStore playlistStore(offlineStorage);
    PlaylistModel bgaPlaylist(&playlistStore);
    auto errorBox = std::make_unique<QMessageBox>();
    errorBox->setModal(true);

    QTranslator translator;
    WidgetDialogs dialogs;
    std::unique_ptr<SettingsDialog> settingsDialog;
    // The scene's view of the settings store.
    auto settingsMap = std::make_unique<SettingsPropertyMap>(settings);
    std::unique_ptr<QQuickView> view;

    try {
        if (!QDir().mkpath(dataFolder))
            throw std::runtime_error("failed to create data location folder");
        if (!QDir().mkpath(offlineStorage))
            throw std::runtime_error("failed to create offline storage path folder");

        installTranslation(settings, translator);
        std::setlocale(LC_ALL, "");

        karctrl = std::make_unique<KarCtrl>(dataFolder);
        karctrl->setSettings(&settings);
        karctrl->setDialogs(&dialogs);
        // Without a history file the evening still runs; the log says why.
        if (!historyStore.open(QDir(dataFolder).filePath(QStringLiteral("history.db"))))
            qWarning().noquote() << "no history of this evening:" << historyStore.error();
        historyRecorder = std::make_unique<HistoryRecorder>(karctrl->device(), &historyStore);
        historyRecorder->setCatalogueLookup(
            historyCatalogueLookup(karctrl->queueModel()->mediaDB()));
        {
            KarSingers* singers = karctrl->singers();
            historyRecorder->setSingerResolver(
                [singers](int number) { return singers->singerFor(number); });
        }
        // Searches rank equal hits by what is sung here, what the singers
        // keep as favourites (the scene's database) and the device's top
        // list (the last one heard is kept for the next start).
        {
            SongPopularity* popularity = karctrl->songSearch()->popularity();
            popularity->setHistory(&historyStore);
            popularity->setFavouritesFile(favouritesDatabasePath(offlineStorage));
            popularity->setTopListFile(QDir(dataFolder).filePath(QStringLiteral("toplist.txt")));
            QObject::connect(historyRecorder.get(), &HistoryRecorder::historyChanged, popularity,
                             &SongPopularity::reloadHistory);
        }
        historyModel = std::make_unique<HistoryModel>(&historyStore);
        QObject::connect(historyRecorder.get(), &HistoryRecorder::playAdded, historyModel.get(),
                         &HistoryModel::addPlay);
        QObject::connect(historyRecorder.get(), &HistoryRecorder::playUpdated,
                         historyModel.get(), &HistoryModel::updatePlay);
        // A guest's accepted request is sung when the player ends its play.
        if (KarRequests* requests = karctrl->requests()) {
            QObject::connect(historyRecorder.get(), &HistoryRecorder::playAdded, requests,
                             [requests](const HistoryEntry& play) {
                                 requests->onPlayStarted(play.id, play.number, play.singer);
                             });
            QObject::connect(historyRecorder.get(), &HistoryRecorder::playFinished, requests,
                             &KarRequests::onPlayFinished);
        }
        songbook = std::make_unique<SongbookExport>(karctrl->queueModel()->mediaDB());
        bgaServer->setDevice(*karctrl->device());
        settingsDialog = std::make_unique<SettingsDialog>(settings);

        registerSceneTypes();

        // The connection opens before the window and its scene are built, so
        // that the device answers meanwhile; the window and the scene take
        // up whatever state it has reached by then.
        const QString title = titleText();
        karctrl->setTitleText(title);
        QMessageBox* box = errorBox.get();
        const auto showMessage = [box](const QString& message, MessageIcon icon) {
            // The log keeps what the user was told, for support.
            qDebug().noquote() << "message box:" << message;
            box->setIcon(static_cast<QMessageBox::Icon>(icon));
            // Messages may carry the device's own words.
            box->setTextFormat(Qt::PlainText);
            box->setText(message);
            box->show();
        };
        // Each part or store that reports errors has its own signal; all
        // of them are told in this one box.
        QObject::connect(karctrl->connection(), &KarConnection::errorOccurred, box, showMessage);
        // A favourites, comments or playlist file that cannot be read or
        // written is told as the connection's errors are.
        const auto showStoreError = [showMessage](const QString& message) {
            showMessage(message, MessageIcon::Warning);
        };
        QObject::connect(&favouritesStore, &FavouritesStore::errorOccurred, box, showStoreError);
        QObject::connect(&commentsStore, &CommentsStore::errorOccurred, box, showStoreError);
        QObject::connect(&playlistStore, &PlaylistStore::errorOccurred, box, showStoreError);
        if (!karctrl->start())
            throw std::runtime_error("failed to initiate connection");

        view = std::make_unique<QQuickView>();
        view->setTitle(karctrl->windowTitle());
        view->setIcon(QIcon(QStringLiteral(":/app.ico")));
        view->setResizeMode(QQuickView::SizeRootObjectToView);

        // The window shows the controller's title, whatever changed last.
        QObject::connect(karctrl.get(), &KarCtrl::windowTitleChanged, view.get(),
                         &QQuickView::setTitle);
        app.setActivationWindow(view.get(), true);

        view->engine()->setOfflineStoragePath(offlineStorage);
        // The favourites section reads its tables as soon as it is made: the
        // previous release's favourites are carried over before that.
        FavouritesMigration favourites(offlineStorage);
        if (favourites.run() == FavouritesMigration::Outcome::Failed)
            qWarning().noquote() << "favourites not carried over:" << favourites.error();
        QQmlContext* context = view->rootContext();
        context->setContextProperty(QStringLiteral("karsettings"), settingsMap.get());
        publishController(context, *karctrl);
        context->setContextProperty(QStringLiteral("app"), &app);
        context->setContextProperty(QStringLiteral("mainwindow"), view.get());
        context->setContextProperty(QStringLiteral("settings"), settingsDialog.get());
        context->setContextProperty(QStringLiteral("bgaServer"), bgaServer.get());
        context->setContextProperty(QStringLiteral("historyModel"), historyModel.get());
        context->setContextProperty(QStringLiteral("songbook"), songbook.get());
        context->setContextProperty(QStringLiteral("favouritesStore"), &favouritesStore);
        context->setContextProperty(QStringLiteral("commentsStore"), &commentsStore);
        context->setContextProperty(QStringLiteral("bgaPlaylist"), &bgaPlaylist);
        setSceneConstants(context);

        view->setMinimumHeight(560);
        view->setMinimumWidth(1000);
        restoreGeometry(*view, app, settings);

        compileScene(view->engine(), sceneSource());
        view->setSource(sceneSource());
        if (view->status() != QQuickView::Ready)
            throw std::runtime_error("failed to load QML scene into a view");
        karctrl->requests()->restore();

        const int windowState =
            restoredWindowState(settings.value(QString::fromLatin1(SettingsKey::WindowState)));
        view->show();
        view->setWindowStates(Qt::WindowStates(windowState));
    } catch (const std::exception& e) {
        qWarning() << "There was an exception during application initalization:" << e.what();
        showStartupFailure(
            QObject::tr("Failed to launch application"),
            formatErrorMessage(
                QObject::tr("The was an error during application initialization and startup.\n\n"
                            "Please try again.\n"),
                ErrorCode::StartupFailed));
        return 1;
    } catch (...) {
        showStartupFailure(
            QObject::tr("Failed to launch application"),
            formatErrorMessage(
                QObject::tr("There was an unknown error during application and startup.\n\n"
                            "Please try again.\n"),
                ErrorCode::StartupUnknown));
        return 1;
    }

    QApplication::exec();

    storeWindow(settings, view->windowStates(), view->geometry());

    qDebug() << "Exiting from main";
    // The scene goes first, so that no binding outlives the objects it reads.
    view->setSource(QUrl());
    errorBox.reset();
    bgaServer.reset();
    settingsDialog.reset();
    // Waits for a songbook being written, which reads only its own copy.
    songbook.reset();
    historyModel.reset();
    // The song under way is judged before the program leaves the device.
    historyRecorder->finishCurrent();
    historyRecorder.reset();
    karctrl.reset();
    view.reset();
    return 0;
}
