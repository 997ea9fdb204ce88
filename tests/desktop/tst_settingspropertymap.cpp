/*
 * Tests SettingsPropertyMap, which shows the keys of a KarSettings store to QML as named
 * properties. Reads give the stored value or a default, a write by key on the C++ side shows in
 * the property at once, and a write from the scene is stored in the key's type, emits valueChanged
 * and lasts into a fresh store on the same file. On a first start the language property follows
 * the default locale unless the file already stores one.
 */
#include "karsettings.h"
#include "settingspropertymap.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestSettingsPropertyMap : public QObject
{
    Q_OBJECT
private slots:
    void sceneSeesKeysAsProperties();
    void sceneWriteReachesTheParts();
    void firstStartLanguageFollowsLocale_data();
    void firstStartLanguageFollowsLocale();
};

namespace {

// Returns an empty path when the file cannot be opened or is written short; empty content gives an
// empty file, since writing zero bytes counts as whole.
QString writeIni(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QStringLiteral("ip.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

} // namespace

void TestSettingsPropertyMap::sceneSeesKeysAsProperties()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeIni(dir, "[multicast]\nrandom=true\n");
    QVERIFY(!path.isEmpty());
    {
        KarSettings settings(path);
        SettingsPropertyMap map(settings);
        QCOMPARE(map.property("backgroundAudioRandom"), QVariant(true));
        // The file has no rpanel/width key, so 290 is a default.
        QCOMPARE(map.property("rightPanelWidth"), QVariant(290));
        // A write by key, from the C++ side, shows in the property at once.
        settings.setValue(QStringLiteral("rpanel/width"), 333);
        QCOMPARE(map.property("rightPanelWidth"), QVariant(333));
        // A write by the scene is stored in the key's type.
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("karsettings"), &map);
        QQmlExpression write(engine.rootContext(), nullptr,
                             QStringLiteral("karsettings.backgroundAudioVolume = 20.0; "
                                            "karsettings.backgroundAudioVolume"));
        // 20.0 reaches the store as a number and is read back at the end as the integer 20.
        QCOMPARE(write.evaluate().toInt(), 20);
        QVERIFY(!write.hasError());
        // Keys outside the table, by key.
        QQmlExpression other(engine.rootContext(), nullptr,
                             QStringLiteral("karsettings.setValue('view/other', 7); "
                                            "karsettings.value('view/other', 0)"));
        QCOMPARE(other.evaluate().toInt(), 7);
        QVERIFY(!other.hasError());
    }
    KarSettings settings(path);
    QCOMPARE(settings.value(QStringLiteral("rpanel/width")).toInt(), 333);
    QCOMPARE(settings.read(QStringLiteral("multicast/volume")), QVariant(20));
    QCOMPARE(settings.value(QStringLiteral("view/other")).toInt(), 7);
}

void TestSettingsPropertyMap::sceneWriteReachesTheParts()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    KarSettings settings(dir.filePath(QStringLiteral("ip.ini")));
    SettingsPropertyMap map(settings);
    // The spy listens on the store itself, so the scene's write must reach it and not only the
    // map.
    QSignalSpy changed(&settings, &KarSettings::valueChanged);
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("karsettings"), &map);
    QQmlExpression write(engine.rootContext(), nullptr,
                         QStringLiteral("karsettings.queueRotation = true; "
                                        "karsettings.queueRotation"));
    QCOMPARE(write.evaluate(), QVariant(true));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("queueRotation"));
    QCOMPARE(changed.at(0).at(1), QVariant(true));
    QCOMPARE(map.property("queueRotation"), QVariant(true));
}

void TestSettingsPropertyMap::firstStartLanguageFollowsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<uint>("expected");

    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("russian system") << russian << QByteArray() << 96u;
    QTest::newRow("other system") << german << QByteArray() << 31u;
    // A language stored in the file wins over the locale.
    QTest::newRow("stored russian kept") << german << QByteArray("[main]\nlanguage=96\n") << 96u;
}

// The scene's language property on a first start is the one the store
// reads for the system's language.
void TestSettingsPropertyMap::firstStartLanguageFollowsLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, ini);
    QFETCH(uint, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeIni(dir, ini);
    QVERIFY(!path.isEmpty());
    // A default-constructed QLocale copies the current default, saved here to be put back.
    const QLocale before;
    QLocale::setDefault(locale);
    KarSettings settings(path);
    SettingsPropertyMap map(settings);
    const uint seen = map.property("language").toUInt();
    // The default is restored before QCOMPARE, which returns on failure and would otherwise leave
    // the other locale set for later tests.
    QLocale::setDefault(before);
    QCOMPARE(seen, expected);
}

QTEST_GUILESS_MAIN(TestSettingsPropertyMap)
#include "tst_settingspropertymap.moc"
