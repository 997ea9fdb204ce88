/*
 * Tests SettingsDialog on its own, against a KarSettings store that init backs with a fresh ini
 * file in a new temporary directory for each test. The tests cover the IpAddressValidator's
 * verdicts, how the address field refuses keystrokes and when it emits, how stored values fill the
 * controls when the dialog opens, which setters and user actions emit signals, and when the
 * restart notice appears. makeDialog may seed the theme key before building the dialog, because
 * the dialog takes its starting values from the store as it is built. The child helper finds
 * widgets by object name.
 */
#include "ipaddressvalidator.h"
#include "karsettings.h"
#include "languages.h"
#include "settingsdialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Each slot runs between init and cleanup, so no test sees values stored by another.
class TestSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void validatorTable_data();
    void validatorTable();
    void typingRefusesWhatCanNeverBeAnAddress_data();
    void typingRefusesWhatCanNeverBeAnAddress();
    void returnEmitsOnlyCompleteAddresses_data();
    void returnEmitsOnlyCompleteAddresses();
    void leavingTheFieldEmitsOnce();

    void storedThemeSelectsEntry_data();
    void storedThemeSelectsEntry();
    void programmaticChangesEmitOnlyForComboBoxes();
    void outOfRangeMelodyLevelIsIgnored();
    void userChangesEmit();
    void restartNoticeStaysOnceShown();
    void storedValuesShownAtOpen();
    void clickingSelectedLanguageStillNotifies();
    void okHidesTheDialog();

private:
    // The default, invalid QVariant leaves the theme key unset, which the "absent" row relies on.
    std::unique_ptr<SettingsDialog> makeDialog(const QVariant &storedTheme = QVariant());
    template<typename T>
    T *child(SettingsDialog &dialog, const char *name)
    {
        // qFatal ends the whole test program rather than failing one test, so a renamed widget
        // stops every later test too.
        T *widget = dialog.findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("missing widget %s", name);
        return widget;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    // It must be destroyed before m_dir; cleanup keeps that order.
    std::unique_ptr<KarSettings> m_settings;
};

void TestSettingsDialog::init()
{
    // A new directory for each test gives every test an empty ini file.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_settings = std::make_unique<KarSettings>(m_dir->filePath(QStringLiteral("ip.ini")));
}

void TestSettingsDialog::cleanup()
{
    // The store goes first so that it never outlives the directory its file lies in.
    m_settings.reset();
    m_dir.reset();
}

std::unique_ptr<SettingsDialog> TestSettingsDialog::makeDialog(const QVariant &storedTheme)
{
    // With no valid value the key stays unwritten, so the dialog's own default theme is what gets
    // tested.
    if (storedTheme.isValid())
        m_settings->setValue(QStringLiteral("main/theme"), storedTheme);
    // Built after seeding, since storedValuesShownAtOpen shows the dialog reads the store when it
    // is constructed.
    return std::make_unique<SettingsDialog>(*m_settings);
}

void TestSettingsDialog::validatorTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    // Held as int so the rows compare with the int cast of validate()'s result.
    const int ok = QValidator::Acceptable;
    const int partial = QValidator::Intermediate;
    const int bad = QValidator::Invalid;

    QTest::newRow("plain address") << "192.168.1.10" << ok;
    QTest::newRow("loopback") << "127.0.0.1" << ok;
    QTest::newRow("all zero") << "0.0.0.0" << ok;
    QTest::newRow("all maximal") << "255.255.255.255" << ok;
    // Leading zeros are typed, then dropped when editing finishes.
    QTest::newRow("three-digit leading zeros") << "010.001.000.099" << partial;
    // A single padded part is enough to keep the text Intermediate rather than Acceptable.
    QTest::newRow("one leading zero") << "192.168.1.010" << partial;
    QTest::newRow("249 and 250") << "249.250.199.200" << ok;
    // Empty text is Intermediate, so the field can be cleared before typing.
    QTest::newRow("empty") << "" << partial;
    QTest::newRow("three numbers") << "10.0.0" << partial;
    QTest::newRow("trailing dot") << "10.0.0." << partial;
    // 25 is a complete number, so this is Acceptable even though typing on could make 250 to 255.
    QTest::newRow("prefix of 25x") << "10.0.0.25" << ok;
    // Unlike the third dot in the row above it, a fourth dot can never lead to four numbers, so it
    // is Invalid at once.
    QTest::newRow("fourth dot") << "10.0.0.1." << bad;
    QTest::newRow("fifth number") << "10.0.0.1.5" << bad;
    // A part over 255 can't be mended by typing more digits, so 256, 260 and 300 are all Invalid.
    QTest::newRow("256") << "256.0.0.1" << bad;
    QTest::newRow("260") << "10.260.0.1" << bad;
    QTest::newRow("300") << "10.0.300.1" << bad;
    // Four digits are Invalid even when their value, 1 here, is in range.
    QTest::newRow("four digits") << "0001.0.0.1" << bad;
    // The rows from here on all make text that no further typing can turn into an address.
    QTest::newRow("two dots in a row") << "10..0.1" << bad;
    QTest::newRow("leading dot") << ".10.0.0.1" << bad;
    QTest::newRow("letter") << "10.0.0.a" << bad;
    QTest::newRow("blank") << "10.0.0. 1" << bad;
    QTest::newRow("sign") << "-1.0.0.1" << bad;
    QTest::newRow("host name") << "localhost" << bad;
}

void TestSettingsDialog::validatorTable()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    IpAddressValidator validator;
    // validate() takes the cursor position by reference; 0 will do because only the returned state
    // is checked.
    int pos = 0;
    QCOMPARE(int(validator.validate(text, pos)), state);
}

void TestSettingsDialog::typingRefusesWhatCanNeverBeAnAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Keystrokes that would make the text Invalid are dropped: the last dot in the first row, the
    // 6 of 256 in the second, the letters in the third.
    QTest::newRow("fourth dot") << "1.2.3.4."
                                << "1.2.3.4";
    QTest::newRow("digit over 255") << "192.168.1.256"
                                    << "192.168.1.25";
    QTest::newRow("letters") << "1a.2b"
                             << "1.2";
}

void TestSettingsDialog::typingRefusesWhatCanNeverBeAnAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    auto dialog = makeDialog();
    auto *edit = child<QLineEdit>(*dialog, "ipAddressEdit");
    edit->clear(); // it opens on the stored address
    // Each character arrives as its own key event, so the validator judges every intermediate
    // text.
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
}

void TestSettingsDialog::returnEmitsOnlyCompleteAddresses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<QString>("kept"); // the field's text, as emitted
    QTest::newRow("complete") << "10.0.0.7" << true << "10.0.0.7";
    // Decimal as the user means it, not octal as inet_aton would read it.
    QTest::newRow("leading zeros") << "010.000.000.007" << true << "10.0.0.7";
    // "011" is read as decimal, giving 127.0.0.11.
    QTest::newRow("loopback in three digits") << "127.000.000.011" << true << "127.0.0.11";
    // Incomplete text is neither emitted nor stored, and stays as typed, not normalised.
    QTest::newRow("three numbers") << "10.0.0" << false << "10.0.0";
    QTest::newRow("trailing dot") << "10.0.0." << false << "10.0.0.";
    QTest::newRow("nothing") << "" << false << "";
}

void TestSettingsDialog::returnEmitsOnlyCompleteAddresses()
{
    QFETCH(QString, typed);
    QFETCH(bool, emitted);
    QFETCH(QString, kept);
    auto dialog = makeDialog();
    auto *edit = child<QLineEdit>(*dialog, "ipAddressEdit");
    edit->clear();
    // The spy is attached after clear() so that clearing the field is not counted.
    QSignalSpy spy(dialog.get(), &SettingsDialog::ipAddressChanged);
    QTest::keyClicks(edit, typed);
    // Return leads to an emission only when the validator finds the text Acceptable.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(spy.count(), emitted ? 1 : 0);
    QCOMPARE(edit->text(), kept);
    // What is emitted is stored; an incomplete address is not.
    QCOMPARE(m_settings->value(QStringLiteral("net/ip")).toString(),
             emitted ? kept : QString());
    // The emitted value is the normalised text, the same as the field and the store show.
    if (emitted)
        QCOMPARE(spy.at(0).at(0).toString(), kept);
}

void TestSettingsDialog::leavingTheFieldEmitsOnce()
{
    auto dialog = makeDialog();
    // The window is shown, exposed and activated because focus moves, and so editing finishes,
    // only in an active window.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->activateWindow();
    auto *edit = child<QLineEdit>(*dialog, "ipAddressEdit");
    edit->clear();
    edit->setFocus();
    QSignalSpy spy(dialog.get(), &SettingsDialog::ipAddressChanged);
    QTest::keyClicks(edit, QStringLiteral("192.168.0.5"));
    // Moving focus away finishes editing; a count of 1 also shows the eleven keystrokes emitted
    // nothing.
    child<QComboBox>(*dialog, "melodyCombo")->setFocus();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("192.168.0.5"));
}

void TestSettingsDialog::storedThemeSelectsEntry_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("theme");
    // Missing, unknown and differently cased names all fall back to "white", so the match is
    // case-sensitive.
    QTest::newRow("absent") << QVariant() << "white";
    QTest::newRow("white") << QVariant(QStringLiteral("white")) << "white";
    QTest::newRow("black") << QVariant(QStringLiteral("black")) << "black";
    QTest::newRow("unknown name") << QVariant(QStringLiteral("dark")) << "white";
    QTest::newRow("other case") << QVariant(QStringLiteral("Black")) << "white";
}

void TestSettingsDialog::storedThemeSelectsEntry()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, theme);
    auto dialog = makeDialog(stored);
    QCOMPARE(dialog->theme(), theme);
    // Selecting the stored entry while opening doesn't count as a change.
    QVERIFY2(child<QLabel>(*dialog, "restartNotice")->isHidden(),
             "restoring the stored theme is not a change");
}

// The setters for the address, both check boxes and the language emit nothing; the melody and
// theme setters emit, but only when the selected entry really changes.
void TestSettingsDialog::programmaticChangesEmitOnlyForComboBoxes()
{
    auto dialog = makeDialog();
    QSignalSpy ip(dialog.get(), &SettingsDialog::ipAddressChanged);
    QSignalSpy capitalize(dialog.get(), &SettingsDialog::capitalizeArtistNamesChanged);
    QSignalSpy melody(dialog.get(), &SettingsDialog::melodyLevelChanged);
    QSignalSpy popularity(dialog.get(), &SettingsDialog::rankByPopularityChanged);
    QSignalSpy language(dialog.get(), &SettingsDialog::languageChanged);
    QSignalSpy theme(dialog.get(), &SettingsDialog::themeChanged);
    auto *notice = child<QLabel>(*dialog, "restartNotice");

    dialog->setIpAddress(QStringLiteral("10.1.1.1"));
    dialog->setCapitalizeArtistNames(true);
    dialog->setRankByPopularity(true);
    dialog->setLanguage(int(AppLanguage::English));
    QCOMPARE(dialog->ipAddress(), QStringLiteral("10.1.1.1"));
    QCOMPARE(dialog->capitalizeArtistNames(), true);
    QCOMPARE(dialog->rankByPopularity(), true);
    // setLanguage given English reads back as 31, the value the button tests below also expect.
    QCOMPARE(dialog->language(), 31);
    QCOMPARE(ip.count() + capitalize.count() + popularity.count() + language.count(), 0);
    QVERIFY(notice->isHidden());

    dialog->setMelodyLevel(0);
    QCOMPARE(melody.count(), 0); // already the current entry
    // A real change of entry emits once, carrying the new level.
    dialog->setMelodyLevel(2);
    QCOMPARE(melody.count(), 1);
    QCOMPARE(melody.at(0).at(0).toInt(), 2);
    QCOMPARE(dialog->melodyLevel(), 2);

    // "white" is already selected in a fresh store, so nothing is emitted.
    dialog->setTheme(QStringLiteral("white"));
    QCOMPARE(theme.count(), 0);
    QVERIFY(notice->isHidden());
    dialog->setTheme(QStringLiteral("black"));
    QCOMPARE(theme.count(), 1);
    QCOMPARE(theme.at(0).at(0).toString(), QStringLiteral("black"));
    QVERIFY2(notice->isHidden(), "the theme changes at once, without a restart");
}

// Levels 4 and -1 are refused without a signal and level 1 is kept, while userChangesEmit shows 3
// is accepted.
void TestSettingsDialog::outOfRangeMelodyLevelIsIgnored()
{
    auto dialog = makeDialog();
    // Set before the spy exists, so this change is not counted.
    dialog->setMelodyLevel(1);
    QSignalSpy melody(dialog.get(), &SettingsDialog::melodyLevelChanged);
    dialog->setMelodyLevel(4);
    dialog->setMelodyLevel(-1);
    QCOMPARE(melody.count(), 0);
    QCOMPARE(dialog->melodyLevel(), 1);
}

void TestSettingsDialog::userChangesEmit()
{
    auto dialog = makeDialog();
    // Starting unchecked makes the click below emit true.
    dialog->setCapitalizeArtistNames(false);
    QSignalSpy capitalize(dialog.get(), &SettingsDialog::capitalizeArtistNamesChanged);
    QSignalSpy language(dialog.get(), &SettingsDialog::languageChanged);
    QSignalSpy melody(dialog.get(), &SettingsDialog::melodyLevelChanged);
    QSignalSpy popularity(dialog.get(), &SettingsDialog::rankByPopularityChanged);

    child<QAbstractButton>(*dialog, "capitalizeCheck")->click();
    QCOMPARE(capitalize.count(), 1);
    QCOMPARE(capitalize.at(0).at(0).toBool(), true);

    // Set on first without a signal, so the click below turns it off and emits false.
    dialog->setRankByPopularity(true);
    child<QAbstractButton>(*dialog, "popularityCheck")->click();
    QCOMPARE(popularity.count(), 1);
    QCOMPARE(popularity.at(0).at(0).toBool(), false);
    QVERIFY2(child<QLabel>(*dialog, "restartNotice")->isHidden(),
             "the ranking changes at once, without a restart");

    // Each language button emits its language as an int: 31 for English, 96 for Russian.
    child<QAbstractButton>(*dialog, "englishButton")->click();
    QCOMPARE(language.count(), 1);
    QCOMPARE(language.at(0).at(0).toInt(), 31);
    child<QAbstractButton>(*dialog, "russianButton")->click();
    QCOMPARE(language.count(), 2);
    QCOMPARE(language.at(1).at(0).toInt(), 96);

    // Changing the combo's index directly counts as a user change; the index is the level, 3.
    child<QComboBox>(*dialog, "melodyCombo")->setCurrentIndex(3);
    QCOMPARE(melody.count(), 1);
    QCOMPARE(melody.at(0).at(0).toInt(), 3);
}

// Seeds black and sets Russian without a signal. Switching the theme never shows the notice; the
// first language click does, and the notice then stays even when the language returns to the
// stored one or the theme changes again.
void TestSettingsDialog::restartNoticeStaysOnceShown()
{
    auto dialog = makeDialog(QStringLiteral("black"));
    dialog->setLanguage(int(AppLanguage::Russian));
    auto *notice = child<QLabel>(*dialog, "restartNotice");
    auto *combo = child<QComboBox>(*dialog, "themeCombo");
    QSignalSpy theme(dialog.get(), &SettingsDialog::themeChanged);
    QVERIFY(notice->isHidden());

    // The theme changes at once: no restart asked.
    combo->setCurrentIndex(0);
    // Each change of index emits the theme's name: index 0 is white, index 1 black.
    combo->setCurrentIndex(1);
    QCOMPARE(theme.count(), 2);
    QCOMPARE(theme.at(0).at(0).toString(), QStringLiteral("white"));
    QCOMPARE(theme.at(1).at(0).toString(), QStringLiteral("black"));
    QVERIFY(notice->isHidden());

    child<QAbstractButton>(*dialog, "englishButton")->click();
    QVERIFY(!notice->isHidden());
    child<QAbstractButton>(*dialog, "russianButton")->click(); // back to the stored choice
    QVERIFY(!notice->isHidden());
    // A theme change doesn't hide a notice that is already shown.
    combo->setCurrentIndex(0);
    QVERIFY(!notice->isHidden());
}

// Every value is stored under its key before the dialog exists, and the dialog shows each one
// without raising the notice.
void TestSettingsDialog::storedValuesShownAtOpen()
{
    m_settings->setValue(QStringLiteral("net/ip"), QStringLiteral("127.0.0.209"));
    // The "kar/volume" key is what melodyLevel() shows.
    m_settings->setValue(QStringLiteral("kar/volume"), 2);
    m_settings->setValue(QStringLiteral("view/capitalizeArtists"), false);
    m_settings->setValue(QStringLiteral("search/popularity"), false);
    m_settings->setValue(QStringLiteral("main/language"), int(AppLanguage::English));
    auto dialog = makeDialog(QStringLiteral("black"));
    QCOMPARE(dialog->ipAddress(), QStringLiteral("127.0.0.209"));
    QCOMPARE(dialog->melodyLevel(), 2);
    QCOMPARE(dialog->capitalizeArtistNames(), false);
    QCOMPARE(dialog->rankByPopularity(), false);
    QCOMPARE(dialog->language(), int(AppLanguage::English));
    QCOMPARE(dialog->theme(), QStringLiteral("black"));
    QVERIFY(child<QLabel>(*dialog, "restartNotice")->isHidden());
}

// Clicking the language that is already selected still emits and still shows the restart notice.
void TestSettingsDialog::clickingSelectedLanguageStillNotifies()
{
    auto dialog = makeDialog();
    dialog->setLanguage(int(AppLanguage::Russian));
    QSignalSpy language(dialog.get(), &SettingsDialog::languageChanged);
    child<QAbstractButton>(*dialog, "russianButton")->click();
    QCOMPARE(language.count(), 1);
    QCOMPARE(language.at(0).at(0).toInt(), 96);
    QVERIFY(!child<QLabel>(*dialog, "restartNotice")->isHidden());
}

void TestSettingsDialog::okHidesTheDialog()
{
    auto dialog = makeDialog();
    // open() shows the dialog window-modal without blocking, so the click can follow.
    dialog->open();
    QVERIFY(dialog->isVisible());
    child<QAbstractButton>(*dialog, "okButton")->click();
    QVERIFY(!dialog->isVisible());
    // The unique_ptr keeps ownership, so the dialog must not be set to delete itself when it
    // closes.
    QVERIFY2(!dialog->testAttribute(Qt::WA_DeleteOnClose), "the dialog lives on");
}

// QTEST_MAIN supplies main() and the application; the moc include is needed because the Q_OBJECT
// class is defined in this file.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
