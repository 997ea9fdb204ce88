/*
 * Checks the free functions that turn saved settings values into a window rectangle and a window
 * state, and the one that writes a window back through KarSettings. restoredGeometry takes a saved
 * value and the usable screen area and gives an optional rectangle. restoredWindowState turns a
 * saved value into a number. storeWindow writes main/window_state and main/geometry. Every test is
 * data-driven, and each row traces one case.
 */
#include "karsettings.h"
#include "windowgeometry.h"

#include <QTemporaryDir>
#include <QtTest>

class TestWindowGeometry : public QObject
{
    Q_OBJECT
private slots:
    void restoredGeometry_data();
    void restoredGeometry();
    void restoredWindowState_data();
    void restoredWindowState();
    void storeWindow_data();
    void storeWindow();
};

void TestWindowGeometry::restoredGeometry_data()
{
    QTest::addColumn<QVariant>("saved");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("fits") << QVariant(QRect(40, 30, 1200, 700)) << true << QRect(40, 30, 1200, 700);
    // Worked example: 5000x3000 against a 1920x1040 area comes back as 1920x1040 while the
    // position stays -20,10. The size is clamped to the area and the position is left as saved.
    QTest::newRow("too wide and tall")
        << QVariant(QRect(-20, 10, 5000, 3000)) << true << QRect(-20, 10, 1920, 1040);
    // Negative width and height are clamped to zero, not rejected.
    QTest::newRow("negative size") << QVariant(QRect(5, 5, -10, -3)) << true << QRect(5, 5, 0, 0);
    // No saved value, or one that is not a rectangle, gives an empty optional rather than a
    // default rectangle.
    QTest::newRow("nothing saved") << QVariant() << false << QRect();
    QTest::newRow("text") << QVariant(QStringLiteral("left")) << false << QRect();
}

void TestWindowGeometry::restoredGeometry()
{
    QFETCH(QVariant, saved);
    QFETCH(bool, usable);
    QFETCH(QRect, expected);
    // The same 1920x1040 area bounds every row.
    const std::optional<QRect> rect = ::restoredGeometry(saved, QRect(0, 0, 1920, 1040));
    QCOMPARE(rect.has_value(), usable);
    if (usable)
        QCOMPARE(*rect, expected);
}

void TestWindowGeometry::restoredWindowState_data()
{
    QTest::addColumn<QVariant>("saved");
    QTest::addColumn<int>("expected");
    // Values read back from an INI file arrive as strings, so "2" must convert to 2. Text that is
    // not a number falls back to 0.
    QTest::newRow("maximised, as the INI file gives it") << QVariant(QStringLiteral("2")) << 2;
    QTest::newRow("number") << QVariant(1) << 1;
    QTest::newRow("nothing saved") << QVariant() << 0;
    QTest::newRow("text") << QVariant(QStringLiteral("max")) << 0;
}

void TestWindowGeometry::restoredWindowState()
{
    QFETCH(QVariant, saved);
    QFETCH(int, expected);
    QCOMPARE(::restoredWindowState(saved), expected);
}

void TestWindowGeometry::storeWindow_data()
{
    QTest::addColumn<int>("states");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("geometryStored");
    // The stored numbers are 0 for normal, 1 for minimised, 2 for maximised and 4 for full screen.
    // Qt::WindowActive alongside them changes nothing.
    QTest::newRow("normal") << int(Qt::WindowNoState) << 0 << true;
    QTest::newRow("normal and active") << int(Qt::WindowActive) << 0 << true;
    // Geometry is written only for a normal window, so a maximised or minimised rectangle never
    // overwrites the last normal size.
    QTest::newRow("maximised") << int(Qt::WindowMaximized | Qt::WindowActive) << 2 << false;
    QTest::newRow("minimised") << int(Qt::WindowMinimized) << 1 << false;
    QTest::newRow("full screen") << int(Qt::WindowFullScreen) << 4 << false;
}

void TestWindowGeometry::storeWindow()
{
    QFETCH(int, states);
    QFETCH(int, stored);
    QFETCH(bool, geometryStored);
    // The temporary directory keeps the INI file away from real settings and removes it
    // afterwards.
    QTemporaryDir dir;
    KarSettings settings(dir.filePath(QStringLiteral("ip.ini")));
    const QRect earlier(1, 2, 1000, 560);
    // Seeding an earlier rectangle makes a skipped geometry write visible: that rectangle
    // survives.
    settings.setValue(QStringLiteral("main/geometry"), earlier);
    const QRect now(100, 200, 1300, 800);
    ::storeWindow(settings, Qt::WindowStates(states), now);
    QCOMPARE(settings.value(QStringLiteral("main/window_state")).toInt(), stored);
    QCOMPARE(settings.value(QStringLiteral("main/geometry")).toRect(),
             geometryStored ? now : earlier);
}

QTEST_GUILESS_MAIN(TestWindowGeometry)
#include "tst_windowgeometry.moc"
