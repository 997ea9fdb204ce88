// The table of keyboard shortcuts: a well-behaved model, sequences that Qt
// reads as real keys, texts translated in Russian with the keys unchanged,
// and the README showing the table as the program defines it.
#include "keybindings.h"
#include "sceneresources.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QFile>
#include <QKeySequence>
#include <QTranslator>
#include <QtTest>

// Runs without a GUI; each case builds its own KeyBindings, so only the resources loaded once in
// initTestCase() carry over between cases.
class TestKeyBindings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void modelIsWellBehaved();
    void everySequenceIsAKey();
    void lookupByName_data();
    void lookupByName();
    void russianKeepsTheKeys();
    void readmeShowsTheTable();
};

void TestKeyBindings::initTestCase()
{
    // Needed before russianKeepsTheKeys loads ":/lang_ru" from the resources.
    initSceneResources();
}

void TestKeyBindings::modelIsWellBehaved()
{
    KeyBindings bindings;
    // While it lives, the tester checks the model's consistency and reports any breach as a
    // failure of the running case.
    QAbstractItemModelTester tester(&bindings,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // More than ten rows, the last with a keys text; an index one past the end must give no data
    // at all.
    QVERIFY(bindings.rowCount() > 10);
    QVERIFY(!bindings.data(bindings.index(bindings.rowCount() - 1), KeyBindings::KeysRole)
                 .toString()
                 .isEmpty());
    QVERIFY(!bindings.data(bindings.index(bindings.rowCount()), KeyBindings::KeysRole).isValid());
}

// A typing slip in the table ("Ctlr+F") would give a shortcut that never
// fires; every sequence must read back as itself.
void TestKeyBindings::everySequenceIsAKey()
{
    KeyBindings bindings;
    for (int row = 0; row < bindings.rowCount(); ++row) {
        const QString id = bindings.data(bindings.index(row), KeyBindings::IdRole).toString();
        const QStringList sequences = bindings.sequences(id);
        QVERIFY2(!sequences.isEmpty(), qPrintable(id));
        for (const QString& text : sequences) {
            // PortableText is the locale-independent spelling the table uses; a count of 1 rejects
            // several chords, and Key_unknown a name Qt cannot read.
            const QKeySequence seq = QKeySequence::fromString(text, QKeySequence::PortableText);
            QVERIFY2(seq.count() == 1 && seq[0] != Qt::Key_unknown, qPrintable(id + ": " + text));
            // The round trip also rejects a spelling Qt accepts but writes differently, such as
            // modifiers in another order.
            QCOMPARE(seq.toString(QKeySequence::PortableText), text);
        }
    }
}

void TestKeyBindings::lookupByName_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("sequences");
    QTest::newRow("help") << "help" << QStringList{"F1", "?"};
    QTest::newRow("search") << "focusSearch" << QStringList{"Ctrl+F", "/"};
    QTest::newRow("move up") << "moveUp" << QStringList{"Alt+Up"};
    // An unknown or empty id gives an empty list and so an empty keys text, since joining no
    // strings yields "".
    QTest::newRow("unknown") << "noSuchBinding" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestKeyBindings::lookupByName()
{
    QFETCH(QString, id);
    QFETCH(QStringList, sequences);
    KeyBindings bindings;
    QCOMPARE(bindings.sequences(id), sequences);
    // keys() is the sequences joined by comma and space, e.g. "F1, ?" for help.
    QCOMPARE(bindings.keys(id), sequences.join(QStringLiteral(", ")));
}

void TestKeyBindings::russianKeepsTheKeys()
{
    KeyBindings bindings;
    // Only the first row is compared, and the translator is removed before any comparison so that
    // a failing case cannot leave it installed.
    const QModelIndex first = bindings.index(0);
    const QString englishKeys = bindings.data(first, KeyBindings::KeysRole).toString();
    const QString english = bindings.data(first, KeyBindings::DescriptionRole).toString();
    QTranslator russian;
    QVERIFY(russian.load(QStringLiteral(":/lang_ru")));
    QCoreApplication::installTranslator(&russian);
    // The same model is read again after installing, so its texts must be translated when data()
    // is called, not when the model is built.
    const QString russianKeys = bindings.data(first, KeyBindings::KeysRole).toString();
    const QString translated = bindings.data(first, KeyBindings::DescriptionRole).toString();
    const QString group = bindings.data(first, KeyBindings::GroupRole).toString();
    QCoreApplication::removeTranslator(&russian);
    QCOMPARE(russianKeys, englishKeys);
    QVERIFY(translated != english);
    // The first row belongs to the window group, whose Russian name is checked exactly.
    QCOMPARE(group, QStringLiteral("Окно"));
}

void TestKeyBindings::readmeShowsTheTable()
{
    // VYN_SOURCE_DIR is a compile-time definition, so the README of the source tree is read, not a
    // copy.
    QFile readme(QStringLiteral(VYN_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const QString table = KeyBindings().markdownTable();
    // The generated table must appear verbatim; on failure the message prints the expected table.
    QVERIFY2(text.contains(table),
             qPrintable(QStringLiteral("README.md lacks the table:\n") + table));
}

QTEST_GUILESS_MAIN(TestKeyBindings)
#include "tst_keybindings.moc"
