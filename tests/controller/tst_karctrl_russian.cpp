// The controller's texts under the Russian catalogue of the resources: each
// source text the controller uses must be the one the catalogue translates.
#include "controllerharness.h"
#include "karconnection.h"
#include "errormessage.h"
#include "sceneresources.h"
#include "vyndevicecontrol.h"

#include <QApplication>
#include <QTranslator>
#include <QtTest>

// Each slot runs with the Russian catalogue installed once in initTestCase, so every tr() lookup
// below is answered from it. A source text that differs from the catalogue's by one character or
// newline comes back untranslated and fails the comparison.
class TestKarCtrlRussian : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stateNames_data();
    void stateNames();
    void errorTexts();
    void deviceErrorTexts_data();
    void deviceErrorTexts();
    void startupTexts_data();
    void startupTexts();

private:
    // Kept as a member because the installed translator is used by reference and has to stay alive
    // for every test function after initTestCase.
    QTranslator m_translator;
};

void TestKarCtrlRussian::initTestCase()
{
    // Process set-up comes first; if it fails, the case stops here and no catalogue is loaded.
    QVERIFY(ControllerHarness::setUpProcess());
    // Registers the resources before the load, so that the path of the Russian catalogue can be
    // found.
    initSceneResources();
    QVERIFY(m_translator.load(QStringLiteral(":/lang_ru")));
    // Installed on the application, the translator answers tr() in every context, KarCtrl and
    // QObject alike.
    QVERIFY(QCoreApplication::installTranslator(&m_translator));
}

void TestKarCtrlRussian::stateNames_data()
{
    // Each row pairs a numeric state with the Russian name expected for it.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");
    QTest::newRow("discovering") << 0 << QStringLiteral("Обнаружение");
    QTest::newRow("connecting") << 1 << QStringLiteral("Подключение");
    QTest::newRow("online") << 2 << QStringLiteral("Подключено");
    QTest::newRow("offline") << 3 << QStringLiteral("Отключено");
    QTest::newRow("error") << 4 << QStringLiteral("Ошибка");
    QTest::newRow("downloading") << 5 << QStringLiteral("Скачивание базы песен");
    QTest::newRow("indexing") << 6 << QStringLiteral("Индексация базы песен");
    QTest::newRow("ok") << 7 << QStringLiteral("Готово");
}

void TestKarCtrlRussian::stateNames()
{
    QFETCH(int, state);
    QFETCH(QString, name);
    ControllerHarness h;
    // The int is cast straight to KarConnection::State, so each row's number must equal the
    // enumerator's value; the row named downloading must hold the value 5.
    h.connection().setState(KarConnection::State(state));
    QCOMPARE(h.connection().stateName(), name);
}

void TestKarCtrlRussian::errorTexts()
{
    // The text passed in comes first, then the support hint, a blank line and the code: with "X"
    // and 112 the result ends in the code line with 112.
    QCOMPARE(formatErrorMessage(QStringLiteral("X"), 112),
             QStringLiteral("X\nЕсли ошибка повторится, пожалуйста свяжитесь с технической "
                            "поддержкой.\n\nКод ошибки: 112."));
    // The parts are written as major.minor.build with the minor padded to two digits and the build
    // to three, so 3, 2, 5 becomes 3.02.005. The required version and the 116 are fixed in the
    // text.
    QCOMPARE(KarConnection::firmwareTooOldMessage(3, 2, 5),
             QStringLiteral("Караоке-система, с которой устанавливается соединение, использует "
                            "устаревшую версию прошивки 3.02.005.\nДля продолжения работы "
                            "программы обновите прошивку до версии 3.03.031 или выше (116)."));
    // Looked up in the KarCtrl context. The source keeps its trailing newline while this expected
    // translation has none, and the comparison is exact.
    QCOMPARE(KarCtrl::tr("There was an error during attempt to open database.\n\n"
                         "Please restart application.\n"),
             QStringLiteral("Во время открытия базы песен возникла ошибка.\n\nПожалуйста, "
                            "перезапустите приложение."));
    QCOMPARE(KarCtrl::tr("There was an error during building search index.\n\n"
                         "Please restart application.\n"),
             QStringLiteral("При построении поискового индекса возникла ошибка.\n\nПожалуйста, "
                            "перезапустите приложение.\n"));
    QCOMPARE(KarCtrl::tr("&OK"), QStringLiteral("&ОК"));
    QCOMPARE(KarCtrl::tr("&Cancel"), QStringLiteral("&Отмена"));
    // Plain QObject context: the catalogue must hold these under QObject, not KarCtrl, for the
    // lookup to match.
    QCOMPARE(QObject::tr("Yes"), QStringLiteral("Да"));
    QCOMPARE(QObject::tr("No"), QStringLiteral("Нет"));
}

void TestKarCtrlRussian::deviceErrorTexts_data()
{
    // The device error kind is stored as an int so that the row can carry the enumerator's value.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("start");
    QTest::newRow("firmware version")
        << int(VynDeviceControl::FirmwareVersionError)
        << QStringLiteral("Караоке-система, с которой устанавливается соединение, использует "
                          "устаревшую версию прошивки (2.xx).");
    QTest::newRow("download") << int(VynDeviceControl::DatabaseDownloadError)
                              << QStringLiteral(
                                     "При подключении к Караоке-системе возникла ошибка:\n\n");
    QTest::newRow("karaoke mode") << int(VynDeviceControl::KaraokeModeError)
                                  << QStringLiteral(
                                         "Пожалуйста, переключите Караоке-систему в режим Караоке");
}

void TestKarCtrlRussian::deviceErrorTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, start);
    // The device text and code passed in are the same for every row. Only the start of the message
    // is compared, so whatever follows the expected prefix is not checked.
    const QString message =
        KarConnection::reactionToDeviceError(kind, QStringLiteral("D"), -105).message;
    // On failure the whole message is printed, which shows where it parted from the expected
    // start.
    QVERIFY2(message.startsWith(start), qPrintable(message));
}

void TestKarCtrlRussian::startupTexts_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("russian");
    // Sources are plain char strings that become QString in the row; the test turns them back into
    // UTF-8 bytes for tr().
    QTest::newRow("title") << "Failed to launch application"
                           << QStringLiteral("Не удалось запустить приложение");
    QTest::newRow("known error")
        << "The was an error during application initialization and startup.\n\nPlease try again.\n"
        << QStringLiteral("Возникла ошибка во время запуска и инициализации приложения.\n\n"
                          "Пожалуйста, повторите попытку.");
    QTest::newRow("unknown error")
        << "There was an unknown error during application and startup.\n\nPlease try again.\n"
        << QStringLiteral("Возникла неизвестная ошибка во время запуска приложения.\n\n"
                          "Пожалуйста, повторите попытку.");
    QTest::newRow("playing") << "Playing" << QStringLiteral("Воспроизведение");
    QTest::newRow("paused") << "Paused" << QStringLiteral("Пауза");
}

void TestKarCtrlRussian::startupTexts()
{
    QFETCH(QString, source);
    QFETCH(QString, russian);
    // Looked up in the QObject context with the source as UTF-8 bytes, so the key must match the
    // catalogue's source exactly, trailing newline included.
    QCOMPARE(QObject::tr(source.toUtf8().constData()), russian);
}

int main(int argc, char** argv)
{
    // The application object must exist before qExec runs initTestCase, which installs the
    // translator on it.
    QApplication app(argc, argv);
    TestKarCtrlRussian test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_karctrl_russian.moc"
