// The settings dialog writes the settings store, and the controller and
// the scene follow the store: each choice in the dialog reaches the part
// that uses it, a value stored by anyone else shows in the dialog, and a
// new theme is in the store's published properties at once.  Datagrams go
// to a recording seam, not the network.

#include "abstractsongmodel.h"
#include "datafolder.h"
#include "karctrl.h"
#include "karsearch.h"
#include "karsettings.h"
#include "settingspropertymap.h"
#include "languages.h"
#include "settingsdialog.h"
#include "settingskeys.h"
#include "songmodel.h"
#include "songpopularity.h"
#include "vyndevicecontrol.h"

#include "vynapi.h"
#include "vynapi_internal.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Installed as the client's datagram sender in init, so outgoing datagrams are discarded and never
// reach the network.
void dropDatagram(const struct sockaddr_in *, const void *, size_t)
{
}

} // namespace

// Each test builds the whole chain afresh: store, published property map, controller bound to the
// store, then the dialog; m_home lasts the entire run.
class TestSettingsFollow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void choiceReachesItsPart_data();
    void choiceReachesItsPart();
    void dialogShowsWhatOthersStore();
    void unusableStoredAddressIsRefused();

private:
    template<typename T>
    T *child(const char *name)
    {
        // qFatal stops the whole run, so a renamed widget can't pass unnoticed.
        T *widget = m_dialog->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("missing widget %s", name);
        return widget;
    }
    // Reads the raw value under the key, as other parts of the program would find it.
    QVariant stored(const char *key) const { return m_settings->read(QString::fromLatin1(key)); }
    // The store's property of that name, as the scene binds to it.
    QVariant published(const QString &name) const
    {
        // The qualified call uses QQmlPropertyMap's own value() for the name, not any value member
        // SettingsPropertyMap declares.
        return m_map->QQmlPropertyMap::value(name);
    }

    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KarSettings> m_settings;
    std::unique_ptr<SettingsPropertyMap> m_map;
    std::unique_ptr<KarCtrl> m_ctrl;
    std::unique_ptr<SettingsDialog> m_dialog;
};

void TestSettingsFollow::initTestCase()
{
    QVERIFY(m_home.isValid());
    // XDG_DATA_HOME points at the temporary home for the whole run, set before the data folder is
    // made.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
    QCoreApplication::setApplicationName(QStringLiteral("VYN Manager"));
    QVERIFY(QDir().mkpath(dataFolderPath()));
}

void TestSettingsFollow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_settings = std::make_unique<KarSettings>(m_dir->filePath(QStringLiteral("ip.ini")));
    // The map publishes the store's values under property names, which published() reads.
    m_map = std::make_unique<SettingsPropertyMap>(*m_settings);
    m_ctrl = std::make_unique<KarCtrl>(dataFolderPath());
    // With the store set, the controller both follows it and writes its own changes to it.
    m_ctrl->setSettings(m_settings.get());
    // A return of 0 means the seam is in place; it is installed before start() so nothing is ever
    // sent.
    QCOMPARE(vyn__set_datagram_sender(m_ctrl->device()->client(), dropDatagram), 0);
    // Started, as in the program: before that the address is only stored.
    m_settings->setValue(QString::fromLatin1(SettingsKey::DeviceIp), QStringLiteral("127.0.0.44"));
    QVERIFY(m_ctrl->start());
    // QTRY_COMPARE serves events until the connection has taken the stored address, which it may
    // do only after start() returns.
    QTRY_COMPARE(m_ctrl->connection()->karIp(), QStringLiteral("127.0.0.44"));
    // Built last, so the dialog opens on the address the controller has taken.
    m_dialog = std::make_unique<SettingsDialog>(*m_settings);
}

void TestSettingsFollow::cleanup()
{
    // Torn down in reverse order of creation, so nothing outlives the store it refers to.
    m_dialog.reset();
    m_ctrl.reset();
    m_map.reset();
    m_settings.reset();
    m_dir.reset();
}

void TestSettingsFollow::choiceReachesItsPart_data()
{
    QTest::addColumn<QString>("choice");
    // Each row names a branch of choiceReachesItsPart; a name no branch matches ends in QFAIL.
    QTest::newRow("device address") << "address";
    QTest::newRow("melody level") << "melody";
    QTest::newRow("capital artist names") << "capitalize";
    QTest::newRow("popular songs first") << "popularity";
    QTest::newRow("theme") << "theme";
    QTest::newRow("language") << "language";
}

void TestSettingsFollow::choiceReachesItsPart()
{
    QFETCH(QString, choice);
    // The theme and language branches return early with their own notice checks; the other
    // branches check at the end that it stayed hidden.
    auto *notice = child<QLabel>("restartNotice");

    if (choice == QLatin1String("address")) {
        QSignalSpy address(m_ctrl->connection(), &KarConnection::karIpChanged);
        auto *edit = child<QLineEdit>("ipAddressEdit");
        edit->clear(); // it opens on the stored address
        // Typed with leading zeros; the connection, device, store and dialog all end with the
        // decimal form 127.0.0.45.
        QTest::keyClicks(edit, QStringLiteral("127.000.000.045"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(address.count(), 1);
        QCOMPARE(m_ctrl->connection()->karIp(), QStringLiteral("127.0.0.45"));
        QCOMPARE(m_ctrl->device()->ip(), QStringLiteral("127.0.0.45"));
        // Stored as before, in the canonical form.
        QCOMPARE(stored(SettingsKey::DeviceIp).toString(), QStringLiteral("127.0.0.45"));
        QCOMPARE(m_dialog->ipAddress(), QStringLiteral("127.0.0.45"));
    } else if (choice == QLatin1String("melody")) {
        QSignalSpy volume(m_ctrl.get(), &KarCtrl::melodyLevelChanged);
        // Index 3 is level 3 in both the controller and the store.
        child<QComboBox>("melodyCombo")->setCurrentIndex(3);
        QCOMPARE(volume.count(), 1);
        QCOMPARE(m_ctrl->melodyLevel(), 3);
        QCOMPARE(stored(SettingsKey::MelodyLevel).toInt(), 3);
    } else if (choice == QLatin1String("capitalize")) {
        // Switched off through the controller; the dialog follows, so the click turns it on.
        m_ctrl->setCapitalizeArtists(false);
        QVERIFY(!m_dialog->capitalizeArtistNames());
        QSignalSpy capitalize(m_ctrl.get(), &KarCtrl::capitalizeArtistsChanged);
        child<QAbstractButton>("capitalizeCheck")->click();
        QCOMPARE(capitalize.count(), 1);
        QVERIFY(m_ctrl->capitalizeArtists());
        // The song model follows the controller's setting as well.
        QVERIFY(m_ctrl->songModel()->capitalizedArtists());
        QCOMPARE(stored(SettingsKey::CapitalizeArtists), QVariant(true));
    } else if (choice == QLatin1String("popularity")) {
        // Ranking by popularity is on in a fresh store, so the click turns it off.
        QVERIFY(m_ctrl->songSearch()->popularity()->enabled());
        child<QAbstractButton>("popularityCheck")->click();
        QVERIFY(!m_ctrl->songSearch()->popularity()->enabled());
        QCOMPARE(stored(SettingsKey::SearchPopularity), QVariant(false));
    } else if (choice == QLatin1String("theme")) {
        QCOMPARE(published(QStringLiteral("theme")).toString(), QStringLiteral("white"));
        // Index 1 is "black".
        child<QComboBox>("themeCombo")->setCurrentIndex(1);
        // What the scene binds its colours to, at once.
        QCOMPARE(published(QStringLiteral("theme")).toString(), QStringLiteral("black"));
        QCOMPARE(stored(SettingsKey::Theme).toString(), QStringLiteral("black"));
        QVERIFY2(notice->isHidden(), "a theme needs no restart");
        return;
    } else if (choice == QLatin1String("language")) {
        // The language is stored and published at once, though it only takes effect at the next
        // start.
        child<QAbstractButton>("englishButton")->click();
        QCOMPARE(stored(SettingsKey::Language).toInt(), int(AppLanguage::English));
        QCOMPARE(published(QStringLiteral("language")).toInt(),
                 int(AppLanguage::English));
        QVERIFY2(!notice->isHidden(), "the language changes at the next start");
        return;
    } else {
        QFAIL("unknown choice");
    }
    // Reached by the address, melody, capitalize and popularity branches only.
    QVERIFY(notice->isHidden());
}

void TestSettingsFollow::dialogShowsWhatOthersStore()
{
    // One spy for each of the dialog's six signals; all must stay silent below.
    QSignalSpy ip(m_dialog.get(), &SettingsDialog::ipAddressChanged);
    QSignalSpy capitalize(m_dialog.get(), &SettingsDialog::capitalizeArtistNamesChanged);
    QSignalSpy melody(m_dialog.get(), &SettingsDialog::melodyLevelChanged);
    QSignalSpy popularity(m_dialog.get(), &SettingsDialog::rankByPopularityChanged);
    QSignalSpy language(m_dialog.get(), &SettingsDialog::languageChanged);
    QSignalSpy theme(m_dialog.get(), &SettingsDialog::themeChanged);

    // The controller's own writes: an address chosen among found devices,
    // the start's levels.
    m_ctrl->connection()->setKarIp(QStringLiteral("127.0.0.46"));
    m_ctrl->setMelodyLevel(2);
    m_ctrl->setCapitalizeArtists(true);
    // Others' writes by key.
    m_settings->setValue(QString::fromLatin1(SettingsKey::SearchPopularity), false);
    m_settings->setValue(QString::fromLatin1(SettingsKey::Theme), QStringLiteral("black"));
    m_settings->setValue(QString::fromLatin1(SettingsKey::Language), int(AppLanguage::English));

    // The dialog shows each new value without any of them coming from its own controls.
    QCOMPARE(m_dialog->ipAddress(), QStringLiteral("127.0.0.46"));
    QCOMPARE(m_dialog->melodyLevel(), 2);
    QVERIFY(m_dialog->capitalizeArtistNames());
    QVERIFY(!m_dialog->rankByPopularity());
    QCOMPARE(m_dialog->theme(), QStringLiteral("black"));
    QCOMPARE(m_dialog->language(), int(AppLanguage::English));
    // Showing the store is no choice: nothing reported, no restart asked.
    QCOMPARE(ip.count() + capitalize.count() + melody.count() + popularity.count() +
                 language.count() + theme.count(),
             0);
    QVERIFY(child<QLabel>("restartNotice")->isHidden());
    // Nor written back in another form.
    QCOMPARE(stored(SettingsKey::MelodyLevel).toInt(), 2);
    QCOMPARE(stored(SettingsKey::DeviceIp).toString(), QStringLiteral("127.0.0.46"));
}

// Storing something that isn't an address makes the connection report one error and keep its
// previous address, and the store and dialog go back to that address.
void TestSettingsFollow::unusableStoredAddressIsRefused()
{
    // A usable address is set first, so there is something to fall back to.
    m_ctrl->connection()->setKarIp(QStringLiteral("127.0.0.47"));
    QSignalSpy errors(m_ctrl->connection(), &KarConnection::errorOccurred);
    m_settings->setValue(QString::fromLatin1(SettingsKey::DeviceIp), QStringLiteral("karaoke"));
    QCOMPARE(errors.count(), 1);
    // The failure message prints the reported error text.
    QVERIFY2(errors.at(0).at(0).toString().contains(QStringLiteral("Error code: 113.")),
             qPrintable(errors.at(0).at(0).toString()));
    QCOMPARE(m_ctrl->connection()->karIp(), QStringLiteral("127.0.0.47"));
    // The unusable value does not stay in the store.
    QCOMPARE(stored(SettingsKey::DeviceIp).toString(), QStringLiteral("127.0.0.47"));
    QCOMPARE(m_dialog->ipAddress(), QStringLiteral("127.0.0.47"));
}

// QTEST_MAIN supplies main(); the moc include covers the Q_OBJECT class defined in this file.
QTEST_MAIN(TestSettingsFollow)
#include "tst_settingsfollow.moc"
