// The host's Requests section over a real GuestSession with a fake backend:
// the scene's part of accepting and declining, and guests' names shown as
// text.  The test cases are quick/tst_*.qml; the fixture adds requests as
// the API would and tells what reached the backend.
#include "fakeguestbackend.h"
#include "guestsession.h"
#include "karsettings.h"
#include "settingspropertymap.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QVariantList>
#include <QtQuickTest>

#include <memory>

class RequestsFixture : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE int addRequest(int number, const QString& singer, int key)
    {
        const std::optional<GuestSong> song = backend->song(number);
        GuestRequest request;
        request.number = number;
        request.title = song ? song->title : QString();
        request.artist = song ? song->artist : QString();
        request.singer = singer;
        request.key = key;
        request.time = QDateTime::currentDateTime();
        return session->requestModel().add(request);
    }
    // The device starts or stops taking list changes.
    Q_INVOKABLE void setDeviceTakes(bool on) { backend->setTakesSongs(on); }
    // The device reports its list: one song under the singer the program
    // knows for it.
    Q_INVOKABLE void showOnList(int number, const QString& singer)
    {
        backend->setQueue({number}, {singer});
    }
    // Every reserve call so far as [number, key] pairs.
    Q_INVOKABLE QVariantList reserved() const
    {
        QVariantList calls;
        for (const auto& call : backend->reserved)
            calls.append(QVariant(QVariantList{call.number, call.key}));
        return calls;
    }

    FakeGuestBackend* backend = nullptr;
    GuestSession* session = nullptr;
};

class RequestsSetup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        m_settings = std::make_unique<KarSettings>(m_dir.filePath(QStringLiteral("ip.ini")));
        m_settingsMap = std::make_unique<SettingsPropertyMap>(*m_settings);
        // Loopback only, should a case switch the page on.
        m_settings->setValue(QString::fromLatin1(GuestSession::ListenKey),
                             QStringLiteral("127.0.0.36:18084"));
        m_session = std::make_unique<GuestSession>(*m_settings, m_backend);
        m_fixture.backend = &m_backend;
        m_fixture.session = m_session.get();
        engine->rootContext()->setContextProperty(QStringLiteral("karsettings"), m_settingsMap.get());
        engine->rootContext()->setContextProperty(QStringLiteral("guests"), m_session.get());
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), &m_fixture);
    }
    void cleanupTestCase()
    {
        m_session.reset();
        m_settings.reset();
    }

private:
    QTemporaryDir m_dir;
    FakeGuestBackend m_backend;
    std::unique_ptr<KarSettings> m_settings;
    std::unique_ptr<SettingsPropertyMap> m_settingsMap;
    std::unique_ptr<GuestSession> m_session;
    RequestsFixture m_fixture;
};

int main(int argc, char** argv)
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    RequestsSetup setup;
    return quick_test_main_with_setup(argc, argv, "requests", QUICK_TEST_SOURCE_DIR "/quick",
                                      &setup);
}

#include "tst_requests.moc"
