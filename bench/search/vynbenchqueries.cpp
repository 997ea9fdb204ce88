// vyn-bench-queries: writes a query file for vyn-bench, drawn from a
// catalogue, and can generate the catalogue first.
//
//   vyn-bench-queries --catalogue content.db [--alternatives alternate.txt]
//                     [--per-class N] [--seed N] [--out FILE]
//   vyn-bench-queries --generate SONGS --out-dir DIR [--seed N] [--upper-lyrics]
//                     [--lyrics-table keyed|plain] [--vocabulary WORDS]
#include "catalogueread.h"
#include "catgen.h"
#include "lyricscase.h"
#include "querymaker.h"
#include "vocabulary.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

// Prints the message on standard error, prefixed with the program name, and returns 1, so callers
// can return its result straight from main as the exit status.
int failWith(const QString &text)
{
    std::fprintf(stderr, "vyn-bench-queries: %s\n", qPrintable(text));
    return 1;
}

} // namespace

// Two modes share the options. With --generate it builds a catalogue into --out-dir and returns.
// Otherwise it reads an existing catalogue and writes a query file.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Query files for vyn-bench."));
    parser.addHelpOption();
    const QCommandLineOption catalogue(QStringLiteral("catalogue"),
                                       QStringLiteral("Catalogue file."),
                                       QStringLiteral("content.db"));
    const QCommandLineOption alternatives(
        QStringLiteral("alternatives"),
        QStringLiteral("Alternatives file; its words are no typos."),
        QStringLiteral("alternate.txt"));
    const QCommandLineOption perClass(QStringLiteral("per-class"),
                                      QStringLiteral("Queries per class (200)."),
                                      QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed (1)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Query file (standard output)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption generate(
        QStringLiteral("generate"),
        QStringLiteral("Only generate a catalogue of SONGS songs into --out-dir."),
        QStringLiteral("SONGS"));
    const QCommandLineOption outDir(
        QStringLiteral("out-dir"), QStringLiteral("Folder for --generate."), QStringLiteral("DIR"));
    const QCommandLineOption upperLyrics(
        QStringLiteral("upper-lyrics"),
        QStringLiteral("With --generate: store the lyrics upper-cased."));
    const QCommandLineOption lyricsTable(
        QStringLiteral("lyrics-table"),
        QStringLiteral("With --generate: keyed or plain lyrics table (plain)."),
        QStringLiteral("KIND"), QStringLiteral("plain"));
    const QCommandLineOption vocabulary(
        QStringLiteral("vocabulary"),
        QStringLiteral("With --generate: rewrite titles, singers and lyrics in a vocabulary of "
                       "WORDS words, half Russian, half English."),
        QStringLiteral("WORDS"));
    parser.addOptions({catalogue, alternatives, perClass, seed, out, generate, outDir, upperLyrics,
                       lyricsTable, vocabulary});
    // process() ends the program itself on --help or on an unknown option, so everything below
    // sees a valid option set.
    parser.process(app);

    // toUInt gives 0 for text that is not a number, so "--seed x" runs with seed 0. One seed
    // drives both the generation and the query drawing.
    const quint32 seedValue = parser.value(seed).toUInt();
    if (parser.isSet(generate)) {
        QString error;
        // Checked before anything is generated, so a missing folder leaves no partial output
        // behind.
        if (!parser.isSet(outDir))
            return failWith(QStringLiteral("--generate needs --out-dir"));
        const QString table = parser.value(lyricsTable);
        // The parser accepts any text for this option, so the two allowed words are checked here
        // before any file is written.
        if (table != QLatin1String("keyed") && table != QLatin1String("plain"))
            return failWith(QStringLiteral("--lyrics-table must be keyed or plain"));
        if (!generateCatalogue(parser.value(outDir), parser.value(generate).toInt(), seedValue,
                               &error,
                               table == QLatin1String("keyed") ? catgen::LyricsTable::Keyed
                                                               : catgen::LyricsTable::Plain))
            return failWith(error);
        // The later steps edit the catalogue in place, at content.db inside the output folder.
        const QString db = QDir(parser.value(outDir)).filePath(QStringLiteral("content.db"));
        // The vocabulary rewrite comes before upper-casing, so lyrics rewritten into the
        // vocabulary are upper-cased too when both options are given.
        if (parser.isSet(vocabulary) &&
            !rewriteWithVocabulary(db, parser.value(vocabulary).toInt(), seedValue, &error))
            return failWith(error);
        if (parser.isSet(upperLyrics) && !upperCaseLyrics(db, &error))
            return failWith(error);
        return 0;
    }
    // Outside generate mode the generate-only options are read but have no effect.
    if (!parser.isSet(catalogue))
        return failWith(QStringLiteral("--catalogue is required"));

    QVector<CatalogueSong> songs;
    QString error;
    if (!readCatalogue(parser.value(catalogue), &songs, &error))
        return failWith(error);
    // Without --alternatives the text stays empty, and catalogueWords gets only the catalogue's
    // own words.
    QString alternativesText;
    if (parser.isSet(alternatives)) {
        QFile file(parser.value(alternatives));
        if (!file.open(QIODevice::ReadOnly))
            return failWith(QStringLiteral("cannot read %1").arg(file.fileName()));
        alternativesText = QString::fromUtf8(file.readAll());
    }
    // Words in this set, from the songs and from the alternatives text, are the ones makeQueries
    // treats as known rather than as typos.
    const QSet<QString> known = catalogueWords(songs, alternativesText);

    // The whole output is built in memory first, so the file can be written in one call and
    // committed once.
    QByteArray text;
    // --per-class is not validated: with the default of "200" each class gets 200 queries, and
    // text that is not a number becomes 0.
    for (const BenchQuery &q : makeQueries(songs, known, parser.value(perClass).toInt(), seedValue))
        text += queryLine(q);
    if (!parser.isSet(out)) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // run leaves any earlier query file as it was.
    QSaveFile file(parser.value(out));
    // A short write counts as a failure. commit() is evaluated last, so the target is replaced
    // only after the full text was written.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return failWith(QStringLiteral("cannot write %1").arg(parser.value(out)));
    return 0;
}
