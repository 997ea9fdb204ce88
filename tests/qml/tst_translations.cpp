/*
 * Checks the Russian catalogue three ways. readTs() parses a .ts file into messages of context,
 * source, translation and a finished flag, reporting a read or XML error through its out parameter
 * instead of failing, so each caller checks that string. The first case checks the catalogue on
 * its own; the second runs lupdate over the source folders into a temporary .ts and looks each
 * collected text up in the catalogue; the third loads the compiled catalogue from the resources
 * and translates sample texts. The paths and the lupdate program come from compile-time
 * definitions.
 */
#include "sceneresources.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

// Every translatable text of the program and the scene must have a finished
// Russian translation: lupdate collects the texts from the source tree and
// each one is looked up in translations/lang_ru.ts.
class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void catalogueIsWellFormedAndFinished();
    void everySourceTextIsTranslated();
    void compiledCatalogueIsInTheResources_data();
    void compiledCatalogueIsInTheResources();

private:
    // Duplicates and lookups identify a message by its context and source text together.
    struct Message {
        QString context;
        QString source;
        QString translation;
        bool finished = false;
    };
    static QVector<Message> readTs(const QString &path, QString *error);
};

// Walks start elements in document order: a name sets the context for the messages after it,
// message starts a new record, and translation completes and appends it, so a message without a
// translation element is never returned. error is written only on failure and must not be null.
QVector<TestTranslations::Message> TestTranslations::readTs(const QString &path, QString *error)
{
    QVector<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            current = Message();
            current.context = context;
        } else if (xml.name() == QLatin1String("source")) {
            current.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QStringRef type = xml.attributes().value(QLatin1String("type"));
            // An absent attribute gives an empty value, so any type such as "unfinished" or
            // "vanished" marks the message unfinished.
            current.finished = type.isEmpty();
            current.translation = xml.readElementText();
            messages.append(current);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

void TestTranslations::catalogueIsWellFormedAndFinished()
{
    QString error;
    const auto messages = readTs(QStringLiteral(VYN_LANG_RU_TS), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!messages.isEmpty());
    QSet<QString> seen;
    for (const Message &m : messages) {
        // "context: source" both detects a duplicate and names the message in a failure.
        const QString where = m.context + QLatin1String(": ") + m.source;
        QVERIFY2(m.finished && !m.translation.isEmpty(), qPrintable(where));
        QVERIFY2(!seen.contains(where), qPrintable(QLatin1String("twice: ") + where));
        seen.insert(where);
        // Placeholders must survive translation, or arg() fills the wrong
        // place or nothing.
        for (int i = 1; i <= 9; ++i) {
            const QString marker = QLatin1Char('%') + QString::number(i);
            // Only %1 to %9 are checked, and only for presence: reordered placeholders pass, a
            // dropped one fails.
            QVERIFY2(m.source.contains(marker) == m.translation.contains(marker),
                     qPrintable(where));
        }
    }
}

void TestTranslations::everySourceTextIsTranslated()
{
    // Keeps the collected catalogue out of the source tree; the directory is removed at the end of
    // the case.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString collected = dir.filePath(QStringLiteral("collected.ts"));

    // The folders that hold program and scene code; build output, tests and
    // tools carry no user-facing text.
    const QDir root(QStringLiteral(VYN_SOURCE_DIR));
    const QStringList skipped = {QStringLiteral("build"),        QStringLiteral("tests"),
                                 QStringLiteral("tools"),        QStringLiteral("bench"),
                                 QStringLiteral("scripts"),      QStringLiteral("cmake"),
                                 QStringLiteral("translations"), QStringLiteral("docs")};
    QStringList args;
    // Every top-level folder neither skipped nor hidden is scanned, so a new source folder is
    // covered without changing the test.
    for (const QString &sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!skipped.contains(sub) && !sub.startsWith(QLatin1Char('.')))
            args << root.filePath(sub);
    }
    QVERIFY(!args.isEmpty());
    // With locations off, the collected messages differ only in context and source.
    args << QStringLiteral("-extensions") << QStringLiteral("cpp,h,qml,js")
         << QStringLiteral("-locations") << QStringLiteral("none") << QStringLiteral("-silent")
         << QStringLiteral("-ts") << collected;

    QProcess lupdate;
    lupdate.start(QStringLiteral(VYN_LUPDATE), args);
    // Also false when the program cannot start at all, e.g. when VYN_LUPDATE names no program.
    QVERIFY2(lupdate.waitForFinished(60000), "lupdate did not finish");
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAllStandardError().constData());

    QString error;
    const auto found = readTs(collected, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto catalogue = readTs(QStringLiteral(VYN_LANG_RU_TS), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // The key joins context and source with a NUL character, so that two pairs whose plain
    // concatenation is the same text stay apart.
    QHash<QString, Message> translated;
    for (const Message &m : catalogue)
        translated.insert(m.context + QChar(0) + m.source, m);

    QStringList missing;
    for (const Message &m : found) {
        const auto it = translated.constFind(m.context + QChar(0) + m.source);
        // Missing means absent, unfinished or translated as empty; catalogue entries that lupdate
        // no longer finds are not checked here.
        if (it == translated.constEnd() || !it->finished || it->translation.isEmpty())
            missing << m.context + QLatin1String(": \"") + m.source + QLatin1Char('"');
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QLatin1String("without Russian translation:\n") +
                                           missing.join(QLatin1Char('\n'))));
}

void TestTranslations::compiledCatalogueIsInTheResources_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("russian");
    QTest::newRow("scene") << "Main"
                           << "Settings" << QStringLiteral("Настройки");
    QTest::newRow("player") << "PlayerStatus"
                            << "Key" << QStringLiteral("Тон");
    QTest::newRow("dialog") << "SettingsDialog"
                            << "OK" << QStringLiteral("ОК");
    // The same source text must resolve by its context, not by whichever context's translation
    // comes first.
    QTest::newRow("same text, other context") << "SongModelItem"
                                              << "Mute" << QStringLiteral("Выключено");
    QTest::newRow("line breaks") << "KarCtrl"
                                 << "\n\nError code: %1." << QStringLiteral("\n\nКод ошибки: %1.");
    QTest::newRow("generic context") << "QObject"
                                     << "Paused" << QStringLiteral("Пауза");
}

void TestTranslations::compiledCatalogueIsInTheResources()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, russian);
    // Each row reads the compiled catalogue from ":/lang_ru" in the resources, not the .ts file.
    initSceneResources();
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/lang_ru")));
    // translate() takes UTF-8 C strings and gives an empty string for a message it lacks, which
    // fails the comparison.
    QCOMPARE(translator.translate(context.toUtf8().constData(), source.toUtf8().constData()),
             russian);
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
