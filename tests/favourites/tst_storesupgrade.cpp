// An upgrade keeps what the scene's scripts stored: a data folder written by
// the scene of earlier releases (its own script files, run in a QML engine
// with its local storage) is opened by the program's stores, which find
// every favourite, comment and playlist entry, and write rows that a second
// open and the old scripts read the same way.  A file the stores cannot use
// (damaged, of another shape, locked) is reported and left as it was.
#include "commentsstore.h"
#include "favouritesongsmodel.h"
#include "favouritesstore.h"
#include "favouriteusersmodel.h"
#include "localstoragefile.h"
#include "playlistmodel.h"
#include "playliststore.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

namespace {

// The catalogue the favourite songs are named from, as the controller gives
// it: a map per song number, empty for a number it lacks.
class Catalogue : public QObject
{
    Q_OBJECT
public:
    // Looks a number up in the fixed table below and returns its num, title and artist; a number
    // outside the table, such as 400, gets an empty map, which the sorting test relies on.
    Q_INVOKABLE QVariantMap songMapByNum(int num)
    {
        // The titles and artists are chosen so each sort order gives a different row order: by
        // artist, Alla (300), Mumiy Troll (200), Zemfira (100); by title, Apple (200), Banana
        // (300), Cherry (100).
        static const QHash<int, QPair<QString, QString>> songs{
            {100, {QStringLiteral("Cherry"), QStringLiteral("Zemfira")}},
            {200, {QStringLiteral("Apple"), QStringLiteral("Mumiy Troll")}},
            {300, {QStringLiteral("Banana"), QStringLiteral("Alla")}},
        };
        if (!songs.contains(num))
            return {};
        return {{QStringLiteral("num"), num},
                {QStringLiteral("title"), songs.value(num).first},
                {QStringLiteral("artist"), songs.value(num).second}};
    }
};

const QString anna = QStringLiteral("Anna");
// Double and single quotes in a user name, for SQL text built by hand.
const QString boris = QStringLiteral("Boris \"the bass\" O'Neil");
// Cyrillic with Ё; the users model later finds this row from the lower-case prefix "вера".
const QString vera = QStringLiteral("Вера Ёлкина");

// Comments with what a hand-made SQL text would trip over.
const QList<QPair<int, QString>> oldComments{
    {100, QStringLiteral("duet with Anna")},
    {200, QStringLiteral("спеть «тише»; it's \"fast\" -- key -1")},
    {300, QString()},
    {99999, QStringLiteral("😀 emoji, tab\tand back\\slash")},
};

// The three entries the old scene saves, in this order. The second has an empty artist, and the
// paths hold Cyrillic, spaces and both kinds of quote.
QVariantList oldPlaylist()
{
    const auto entry = [](const QString& path, const QString& artist, const QString& title) {
        return QVariantMap{{QStringLiteral("filepath"), path},
                           {QStringLiteral("artist"), artist},
                           {QStringLiteral("title"), title}};
    };
    return {entry(QStringLiteral("/music/b.mp3"), QStringLiteral("Band"), QStringLiteral("B")),
            entry(QStringLiteral("/музыка/песня 'один'.ogg"), QString(),
                  QStringLiteral("песня 'один'")),
            entry(QStringLiteral("/music/a \"quoted\".wav"), QStringLiteral("Zé"),
                  QStringLiteral("A"))};
}

// Flattens each store entry to "path|artist|title", keeping the order, so a list read by the
// stores compares directly with oldPlaylist().
QStringList playlistRows(const QVector<PlaylistEntry>& entries)
{
    QStringList rows;
    for (const PlaylistEntry& e : entries)
        rows << e.filePath + QLatin1Char('|') + e.artist + QLatin1Char('|') + e.title;
    return rows;
}

// The same flattening for the QVariantMap rows of the model and the old scene, reading the
// filepath, artist and title keys; a missing key gives an empty field.
QStringList playlistRows(const QVariantList& entries)
{
    QStringList rows;
    for (const QVariant& v : entries) {
        const QVariantMap e = v.toMap();
        rows << e.value(QStringLiteral("filepath")).toString() + QLatin1Char('|') +
                    e.value(QStringLiteral("artist")).toString() + QLatin1Char('|') +
                    e.value(QStringLiteral("title")).toString();
    }
    return rows;
}

// Builds the file description for one store from its word. Any word other than "favourites" or
// "comments" gives the playlist file.
LocalStorageFile storageFile(const QString& storage, const QString& which)
{
    if (which == QLatin1String("favourites"))
        return LocalStorageFile(storage, QStringLiteral("favourites"), QStringLiteral("3.0"),
                                QStringLiteral("Favourite Database"), 1000000);
    if (which == QLatin1String("comments"))
        return LocalStorageFile(storage, QStringLiteral("local"), QStringLiteral("1.0"),
                                QStringLiteral("Local Database"), 1000000);
    return LocalStorageFile(storage, QStringLiteral("playlist"), QStringLiteral("1.0"),
                            QStringLiteral("Playlist Database"), 1000000);
}

// Returns an empty array when the file cannot be opened. It is used to compare a file's bytes
// before and after the stores touch it.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs SQL on a file through sqlite3 itself, outside Qt SQL and the old scene, to damage or trim a
// file the stores have not opened yet.
bool execSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    // The && means the SQL runs only when the open succeeded. The close that follows still runs,
    // because sqlite3_open can return a handle even when it fails.
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

// Each test starts from an empty temporary folder and a fresh QML engine with the old scene
// loaded. The old scene writes its data through old(), then the stores open the same folder.
class TestStoresUpgrade : public QObject
{
    Q_OBJECT

private slots:
    // The engine's offline storage path is the temporary folder, so the scene's local storage
    // files land where the stores are given them.
    void init();
    // Order matters: the scene and engine go first so they let go of their files, then the named
    // connections, and only then the folder.
    void cleanup();

    void findsEverythingTheOldSceneStored();
    void newWritesReadAgainAndByTheOldScene();
    void songsSortedAndNamedFromTheCatalogue_data();
    void songsSortedAndNamedFromTheCatalogue();
    void unusableFileIsReportedAndKept_data();
    void unusableFileIsReportedAndKept();
    void missingTableIsMadeAndTheRestKept();

private:
    // The old scene's call, its answer.
    QVariant old(const char* method, const QVariant& a = QVariant(), const QVariant& b = QVariant(),
                 const QVariant& c = QVariant());
    void writeOldFolder();
    QString storage() const { return m_storage->path(); }

    // A new folder for each test; it is removed in cleanup.
    std::unique_ptr<QTemporaryDir> m_storage;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_oldScene;
    // User name to the id the old scene's addUser returned. The ids are kept because the stores
    // must report those same ids.
    QHash<QString, int> m_ids;
};

void TestStoresUpgrade::init()
{
    m_storage = std::make_unique<QTemporaryDir>();
    QVERIFY(m_storage->isValid());
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->setOfflineStoragePath(storage());
    QQmlComponent component(m_engine.get(),
                            QUrl::fromLocalFile(QStringLiteral(VYN_OLD_SCENE_DIR "/OldScene.qml")));
    // A creation error leaves a null object, and QVERIFY2 aborts the test with the component's
    // error text.
    m_oldScene.reset(component.create());
    QVERIFY2(m_oldScene, qPrintable(component.errorString()));
    m_ids.clear();
}

void TestStoresUpgrade::cleanup()
{
    m_oldScene.reset();
    m_engine.reset();
    // The storage keeps its connections by database name for the whole
    // process; the next test's files are others under the same names.
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
    m_storage.reset();
}

QVariant TestStoresUpgrade::old(const char* method, const QVariant& a, const QVariant& b,
                                const QVariant& c)
{
    QVariant result;
    // The number of arguments is set by the last valid QVariant. For example, old("userSongs", id)
    // leaves b and c invalid, so one argument is passed. An invalid value cannot be passed before
    // a valid one.
    const int arguments = c.isValid() ? 3 : b.isValid() ? 2 : a.isValid() ? 1 : 0;
    bool ok = false;
    switch (arguments) {
    case 0:
        ok = QMetaObject::invokeMethod(m_oldScene.get(), method, Q_RETURN_ARG(QVariant, result));
        break;
    case 1:
        ok = QMetaObject::invokeMethod(m_oldScene.get(), method, Q_RETURN_ARG(QVariant, result),
                                       Q_ARG(QVariant, a));
        break;
    case 2:
        ok = QMetaObject::invokeMethod(m_oldScene.get(), method, Q_RETURN_ARG(QVariant, result),
                                       Q_ARG(QVariant, a), Q_ARG(QVariant, b));
        break;
    default:
        ok = QMetaObject::invokeMethod(m_oldScene.get(), method, Q_RETURN_ARG(QVariant, result),
                                       Q_ARG(QVariant, a), Q_ARG(QVariant, b), Q_ARG(QVariant, c));
    }
    // A missing method only warns and returns an invalid QVariant, so the comparison that follows
    // is what fails.
    if (!ok)
        qWarning("old scene has no %s", method);
    return result;
}

// Three singers, with option words, a song without one and a song dropped
// twice; comments; a playlist.
void TestStoresUpgrade::writeOldFolder()
{
    // Each id comes from the old scene, not from the stores, so later comparisons test that ids
    // survive the upgrade.
    for (const QString& name : {anna, boris, vera})
        m_ids[name] = old("addUser", name).toInt();
    // 0x0201 is read back as 513 and 0xFF00 as 65280. Anna's songs go in out of number order (300,
    // 100, 200).
    old("addUserSong", m_ids[anna], 300, 0x0201);
    old("addUserSong", m_ids[anna], 100, 0xFF00);
    // Dragged from the favourites or the top songs: no option word.
    old("addUserSongWithoutOptions", m_ids[anna], 200);
    // Boris first stores 7 and then 0x0300; only 768 is expected afterwards.
    old("addUserSong", m_ids[boris], 100, 7);
    // A second drop replaces the option word.
    old("addUserSong", m_ids[boris], 100, 0x0300);
    // Song 400 is not in the catalogue, and 65536 needs more than 16 bits.
    old("addUserSong", m_ids[vera], 400, 65536);
    for (const auto& c : oldComments)
        old("setComment", c.first, c.second);
    old("savePlaylist", oldPlaylist());
}

void TestStoresUpgrade::findsEverythingTheOldSceneStored()
{
    writeOldFolder();
    // The old scene's own view of what it stored, for the stores to match.
    QCOMPARE(old("userSongs", m_ids[anna]).toStringList(),
             QStringList({"100:65280", "200:0", "300:513"}));

    // One spy watches the store for the whole test; no error may be reported by the end.
    FavouritesStore favourites(storage());
    QSignalSpy errors(&favourites, &FavouritesStore::errorOccurred);
    QVERIFY2(favourites.open(), qPrintable(favourites.error()));
    const QVector<FavouriteUser> users = favourites.userList();
    QCOMPARE(users.size(), 3);
    QStringList names;
    for (const FavouriteUser& u : users) {
        names << QString::number(u.id) + QLatin1Char(':') + u.name + QLatin1Char(':') + u.note;
    }
    // The "id:name:note" strings must equal the old scene's own user list, order included.
    QCOMPARE(names, old("users").toStringList());
    // Users come back in id order, so Boris and Vera sit at rows 1 and 2.
    QCOMPARE(users.at(1).name, boris);
    QCOMPARE(users.at(2).name, vera);

    const auto songs = [&](const QString& user) {
        QStringList rows;
        for (const FavouriteSong& s : favourites.songList(m_ids[user]))
            rows << QString::number(s.number) + QLatin1Char(':') + QString::number(s.options);
        return rows;
    };
    // Songs are listed by number, whatever the insertion order. The song saved without an option
    // word reads 0.
    QCOMPARE(songs(anna), QStringList({"100:65280", "200:0", "300:513"}));
    QCOMPARE(songs(boris), QStringList({"100:768"}));
    QCOMPARE(songs(vera), QStringList({"400:65536"}));
    for (const QString& user : {anna, boris, vera})
        QCOMPARE(songs(user), old("userSongs", m_ids[user]).toStringList());
    QVERIFY(favourites.isFavourite(m_ids[anna], 200));
    // Only Anna has song 200; the check is per user.
    QVERIFY(!favourites.isFavourite(m_ids[boris], 200));

    favourites.users()->reload();
    QCOMPARE(favourites.users()->count(), 3);
    QCOMPARE(favourites.users()->get(2).value("username").toString(), vera);
    // The prefix is given in lower case while the stored name begins with "Вера", and the test
    // expects row 2.
    QCOMPARE(favourites.users()->lastRowStartingWith(QStringLiteral("вера")), 2);

    CommentsStore comments(storage());
    for (const auto& c : oldComments)
        QCOMPARE(comments.comment(c.first), c.second);
    // A number with no comment also reads as an empty string.
    QCOMPARE(comments.comment(12345), QString());

    PlaylistStore playlistStore(storage());
    PlaylistModel playlist(&playlistStore);
    QVERIFY2(playlist.load(), qPrintable(playlistStore.error()));
    QCOMPARE(playlist.count(), 3);
    QVariantList loaded;
    for (int row = 0; row < playlist.count(); ++row)
        loaded << playlist.get(row);
    // Rows and fields must come back in the saved order, the empty artist included.
    QCOMPARE(playlistRows(loaded), playlistRows(oldPlaylist()));

    QCOMPARE(errors.count(), 0);
}

void TestStoresUpgrade::newWritesReadAgainAndByTheOldScene()
{
    writeOldFolder();
    // Spaces on both sides; the user is stored and listed under the trimmed name.
    const QString gleb = QStringLiteral("  Глеб (A+B)  ");
    int glebId = -1;
    {
        // These stores live in the inner block, so they are destroyed before the second open
        // below.
        FavouritesStore favourites(storage());
        QVERIFY(favourites.open());
        glebId = favourites.addUser(gleb);
        // New ids continue after the ids the old scene handed out.
        QVERIFY(glebId > m_ids[vera]);
        // A name already there is the same user.
        QCOMPARE(favourites.addUser(QStringLiteral("Глеб (A+B)")), glebId);
        // A name that is blank after trimming adds no one and gives -1.
        QCOMPARE(favourites.addUser(QStringLiteral("   ")), -1);
        // 0x0102 reads back as 258; the null QVariant on the next line stores as 0.
        QVERIFY(favourites.addSong(glebId, 300, 0x0102));
        QVERIFY(favourites.addSong(glebId, 100, QVariant()));
        // Replaces Anna's option word for song 300 (0x0400, 1024) rather than adding a row.
        QVERIFY(favourites.addSong(m_ids[anna], 300, 0x0400));
        QVERIFY(favourites.removeSong(m_ids[anna], 100));
        // Removing an absent song or user returns false.
        QVERIFY(!favourites.removeSong(m_ids[anna], 100));
        QVERIFY(favourites.removeUser(m_ids[boris]));
        QVERIFY(!favourites.removeUser(m_ids[boris]));

        CommentsStore comments(storage());
        QVERIFY(comments.setComment(200, QStringLiteral("заменён \"new\"")));
        // Of three pairs, the non-numeric key is skipped and the two numeric ones count, so 2. The
        // empty text for 100 reads back as an empty comment.
        QCOMPARE(comments.importComments({{QStringLiteral("777"), QStringLiteral("импорт")},
                                          {QStringLiteral("100"), QString()},
                                          {QStringLiteral("not a number"), QStringLiteral("x")}}),
                 2);

        PlaylistStore playlistStore(storage());
        PlaylistModel playlist(&playlistStore);
        QVERIFY(playlist.load());
        // Drops the first saved entry, /music/b.mp3; the playlist is then the old entries 1 and 2
        // plus the new one.
        playlist.remove(0);
        playlist.append(
            QVariantList{QVariantMap{{"filepath", "/new/ж.mp3"}, {"artist", "Ё"}, {"title", "T"}}});
        QVERIFY(playlist.save());
        // Written whole: a second save doubles nothing.
        QVERIFY(playlist.save());
    }

    // The expected state after the block: Gleb's two songs sorted by number, and Anna's 100
    // removed and 300 replaced.
    const QStringList glebSongs{"100:0", "300:258"};
    const QStringList annaSongs{"200:0", "300:1024"};
    const QStringList playlistNow{playlistRows(oldPlaylist()).at(1),
                                  playlistRows(oldPlaylist()).at(2),
                                  QStringLiteral("/new/ж.mp3|Ё|T")};

    // A second open.
    FavouritesStore favourites(storage());
    QStringList names;
    for (const FavouriteUser& u : favourites.userList())
        names << u.name;
    QCOMPARE(names, QStringList({anna, vera, gleb.trimmed()}));
    QStringList songs;
    for (const FavouriteSong& s : favourites.songList(glebId))
        songs << QString::number(s.number) + QLatin1Char(':') + QString::number(s.options);
    QCOMPARE(songs, glebSongs);
    // Removing Boris also removed his songs.
    QVERIFY(favourites.songList(m_ids[boris]).isEmpty());
    CommentsStore comments(storage());
    QCOMPARE(comments.comment(200), QStringLiteral("заменён \"new\""));
    QCOMPARE(comments.comment(777), QStringLiteral("импорт"));
    QCOMPARE(comments.comment(100), QString());
    QCOMPARE(comments.comment(99999), oldComments.at(3).second);
    PlaylistStore playlistStore(storage());
    QVector<PlaylistEntry> entries;
    QVERIFY(playlistStore.load(&entries));
    QCOMPARE(playlistRows(entries), playlistNow);

    // The old scene reads them as it read its own.
    QCOMPARE(old("userSongs", glebId).toStringList(), glebSongs);
    QCOMPARE(old("userSongs", m_ids[anna]).toStringList(), annaSongs);
    // Anna, Vera and Gleb; Boris is gone.
    QCOMPARE(old("users").toStringList().size(), 3);
    QCOMPARE(old("comment", 777).toString(), QStringLiteral("импорт"));
    QCOMPARE(old("playlist").toStringList(), playlistNow);
}

void TestStoresUpgrade::songsSortedAndNamedFromTheCatalogue_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<int>>("numbers");
    // 400 is gone from the catalogue: stored, not listed.
    QTest::newRow("by number") << int(FavouriteSongsModel::ByNumber) << QList<int>{100, 200, 300};
    QTest::newRow("by singer") << int(FavouriteSongsModel::ByArtist) << QList<int>{300, 200, 100};
    QTest::newRow("by title") << int(FavouriteSongsModel::ByTitle) << QList<int>{200, 300, 100};
    // Sort value 7 matches no order, and the rows come out as by number.
    QTest::newRow("out of range: by number") << 7 << QList<int>{100, 200, 300};
}

void TestStoresUpgrade::songsSortedAndNamedFromTheCatalogue()
{
    QFETCH(int, order);
    QFETCH(QList<int>, numbers);
    // A fresh folder with no writeOldFolder: one user, written by the old scene.
    const int user = old("addUser", anna).toInt();
    // Songs go in as 300, 400, 100, 200, each with option word number + 1, so a row's options show
    // which song it came from.
    for (int number : {300, 400, 100, 200})
        old("addUserSong", user, number, number + 1);

    FavouritesStore favourites(storage());
    Catalogue catalogue;
    FavouriteSongsModel* songs = favourites.songs();
    // The catalogue is set before the user is shown, so the rows get their titles and 400, absent
    // from the catalogue, is left out.
    songs->setCatalogue(&catalogue);
    songs->setSortOrder(order);
    songs->showUser(user);
    QList<int> listed;
    for (int row = 0; row < songs->count(); ++row)
        listed << songs->get(row).value(QStringLiteral("songnum")).toInt();
    QCOMPARE(listed, numbers);
    // For example, with ByArtist the first row is 300, so its options must be 301.
    QCOMPARE(songs->get(0).value(QStringLiteral("songopts")).toInt(), numbers.at(0) + 1);
    QCOMPARE(songs->get(0).value(QStringLiteral("title")).toString(),
             catalogue.songMapByNum(numbers.at(0)).value(QStringLiteral("title")).toString());

    // The list follows the store.
    QVERIFY(favourites.removeSong(user, numbers.at(0)));
    QCOMPARE(songs->count(), 2);
    QVERIFY(favourites.addSong(user, numbers.at(0), QVariant()));
    QCOMPARE(songs->count(), 3);
}

// Which store, and what is wrong with its file.  Every one of them is read
// and written through; each reports its failure and leaves the file's bytes
// as they were.
void TestStoresUpgrade::unusableFileIsReportedAndKept_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("damage");
    // Three stores times three kinds of damage gives nine rows.
    for (const char* store : {"favourites", "comments", "playlist"}) {
        for (const char* damage : {"not a database", "a column renamed", "locked"})
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(store, damage)))
                << QString::fromLatin1(store) << QString::fromLatin1(damage);
    }
}

void TestStoresUpgrade::unusableFileIsReportedAndKept()
{
    QFETCH(QString, store);
    QFETCH(QString, damage);
    writeOldFolder();
    // The file of the store under test, found from the folder the old scene just wrote.
    const LocalStorageFile file = storageFile(storage(), store);
    const QString path = file.databasePath();
    QVERIFY(file.exists());
    // The old scene lets go of its files.
    m_oldScene.reset();
    m_engine.reset();
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);

    sqlite3* lock = nullptr;
    if (damage == QLatin1String("not a database")) {
        QFile garbage(path);
        QVERIFY(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // About ten kilobytes of plain text over the database file.
        garbage.write(QByteArray("not an SQLite file, a text the user saved here\n").repeated(200));
    } else if (damage == QLatin1String("a column renamed")) {
        // The table stays, but a column the store reads now has another name.
        const char* sql = store == QLatin1String("favourites")
                              ? "ALTER TABLE users RENAME COLUMN username TO name;"
                          : store == QLatin1String("comments")
                              ? "ALTER TABLE comments RENAME COLUMN comment TO text;"
                              : "ALTER TABLE playlist RENAME COLUMN filepath TO path;";
        QVERIFY(execSql(path, sql));
    } else {
        // An exclusive transaction held on this separate handle keeps the stores from reading or
        // writing the file until the rollback below.
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &lock), SQLITE_OK);
        QCOMPARE(sqlite3_exec(lock, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // Taken after the damage and before any store opens the file; every store path must leave
    // these bytes as they are.
    const QByteArray before = fileBytes(path);

    QString error;
    int reports = 0;
    if (store == QLatin1String("favourites")) {
        FavouritesStore favourites(storage());
        QSignalSpy spy(&favourites, &FavouritesStore::errorOccurred);
        // The result of open is not checked here; the list, add and remove calls that follow must
        // fail without a crash.
        favourites.open();
        QVERIFY(favourites.userList().isEmpty());
        QCOMPARE(favourites.addUser(QStringLiteral("Gleb")), -1);
        QVERIFY(!favourites.removeUser(1));
        favourites.users()->reload();
        QCOMPARE(favourites.users()->count(), 0);
        reports = spy.count();
        error = favourites.error();
    } else if (store == QLatin1String("comments")) {
        CommentsStore comments(storage());
        QSignalSpy spy(&comments, &CommentsStore::errorOccurred);
        QCOMPARE(comments.comment(100), QString());
        QVERIFY(!comments.setComment(100, QStringLiteral("lost?")));
        QCOMPARE(comments.importComments({{QStringLiteral("200"), QStringLiteral("lost?")}}), 0);
        reports = spy.count();
        error = comments.error();
    } else {
        PlaylistStore playlistStore(storage());
        PlaylistModel playlist(&playlistStore);
        QSignalSpy spy(&playlistStore, &PlaylistStore::errorOccurred);
        QVERIFY(!playlist.load());
        QCOMPARE(playlist.count(), 0);
        // The section writes its (empty) list back when it goes: refused.
        QVERIFY(!playlist.save());
        reports = spy.count();
        error = playlistStore.error();
    }
    // At least two failed calls in each branch must each have produced a report.
    QVERIFY(reports >= 2);
    QVERIFY(!error.isEmpty());
    qInfo().noquote() << "reported:" << error;

    // The lock is released before the bytes are compared and before the files are reopened below.
    if (lock) {
        sqlite3_exec(lock, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(lock);
    }
    QCOMPARE(fileBytes(path), before);

    // Once the lock is gone everything is there.
    if (damage == QLatin1String("locked")) {
        FavouritesStore favourites(storage());
        CommentsStore comments(storage());
        PlaylistStore playlistStore(storage());
        QVector<PlaylistEntry> entries;
        QCOMPARE(favourites.userList().size(), 3);
        QCOMPARE(comments.comment(200), oldComments.at(1).second);
        QVERIFY(playlistStore.load(&entries));
        QCOMPARE(playlistRows(entries), playlistRows(oldPlaylist()));
    }
}

// The scene made each table on first use; a file without one of them gets
// it, as the scene's open made it, and keeps every other row.
void TestStoresUpgrade::missingTableIsMadeAndTheRestKept()
{
    writeOldFolder();
    const QString path = storageFile(storage(), QStringLiteral("favourites")).databasePath();
    // Only the songs table goes; the users table and its rows stay.
    QVERIFY(execSql(path, "DROP TABLE usersongs;"));

    FavouritesStore favourites(storage());
    QSignalSpy errors(&favourites, &FavouritesStore::errorOccurred);
    // Opening makes the missing table and reports no error.
    QVERIFY(favourites.open());
    QCOMPARE(favourites.userList().size(), 3);
    QVERIFY(favourites.songList(m_ids[anna]).isEmpty());
    QVERIFY(favourites.addSong(m_ids[anna], 100, 5));
    QCOMPARE(favourites.songList(m_ids[anna]).size(), 1);
    QCOMPARE(errors.count(), 0);
    // A row written in the remade table is read by the old scene in its own "number:options" form.
    QCOMPARE(old("userSongs", m_ids[anna]).toStringList(), QStringList({"100:5"}));
}

// Builds the test program's main, which runs init and cleanup around each slot.
QTEST_MAIN(TestStoresUpgrade)
#include "tst_storesupgrade.moc"
