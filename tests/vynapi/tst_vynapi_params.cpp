// Texts of song parameters (key, tempo, melody) and the microphone effect
// table of the protocol client.
#include "vynapi.h"

#include <QtTest>

#include <cstdlib>

namespace {

// Takes ownership of a text returned by a formatting function.
QByteArray take(char *text)
{
    // The text is copied before free releases it, so the returned array keeps the bytes. The
    // formatting functions' results are released with free here.
    QByteArray out(text);
    free(text);
    return out;
}

} // namespace

// Pure table and formatting checks. None of them uses a device or a client.
class TestVynapiParams : public QObject
{
    Q_OBJECT
private slots:
    void formatKey_data();
    void formatKey();
    void formatTempo_data();
    void formatTempo();
    void formatMelody_data();
    void formatMelody();
    void micEffects_data();
    void micEffects();
    void effectForAbbreviation_data();
    void effectForAbbreviation();
};

void TestVynapiParams::formatKey_data()
{
    QTest::addColumn<int>("voice");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QByteArray>("text");

    // The voice prefix is m, f or d for 1, 2 or 3. Keys 0 to 11 are minor starting at Am, and 12
    // to 23 are major starting at C. A shift wraps within its mode and is shown in parentheses
    // unless it is 0.
    QTest::newRow("male, A minor") << 1 << 0 << 0 << QByteArray("mAm");
    QTest::newRow("female, C major up 3") << 2 << 12 << 3 << QByteArray("fEb (+3)");
    QTest::newRow("duet, minor wraps within minor") << 3 << 11 << 2 << QByteArray("dBbm (+2)");
    QTest::newRow("down from the first minor key") << 1 << 0 << -1 << QByteArray("mG#m (-1)");
    QTest::newRow("up from the last major key") << 1 << 23 << 1 << QByteArray("mC (+1)");
    QTest::newRow("down from the first major key") << 1 << 12 << -1 << QByteArray("mB (-1)");
    QTest::newRow("major down 6") << 2 << 12 << -6 << QByteArray("fF# (-6)");
    QTest::newRow("minor down 6") << 2 << 0 << -6 << QByteArray("fD#m (-6)");
    QTest::newRow("major up 6 wraps") << 3 << 18 << 6 << QByteArray("dC (+6)");
    QTest::newRow("last minor key") << 1 << 11 << 0 << QByteArray("mG#m");
    QTest::newRow("last major key") << 2 << 23 << 0 << QByteArray("fB");
    // Catalogue data outside the voice types gets no letter.
    QTest::newRow("voice 0") << 0 << 12 << 0 << QByteArray("C");
    // Key 3 shifted by -2 lands on key 1, Bbm, with no voice letter.
    QTest::newRow("voice 4") << 4 << 3 << -2 << QByteArray("Bbm (-2)");
}

void TestVynapiParams::formatKey()
{
    QFETCH(int, voice);
    QFETCH(int, key);
    QFETCH(int, shift);
    QFETCH(QByteArray, text);
    char *out = nullptr;
    // A return of 0 marks success, and out then holds the allocated text.
    QCOMPARE(vyn_format_key(voice, key, shift, &out), 0);
    QCOMPARE(take(out), text);
}

void TestVynapiParams::formatTempo_data()
{
    QTest::addColumn<int>("tempo");
    QTest::addColumn<int>("step");
    QTest::addColumn<QByteArray>("text");

    // Each step scales the tempo by 4%, rounded to nearest. For example, 120 times 1.08 is 129.6,
    // giving 130, and 88 times 1.28 is 112.64, giving 113. Step 0 prints no percentage, while
    // tempo 0 still does.
    QTest::newRow("120 up 2") << 120 << 2 << QByteArray("130 (+8%)");
    QTest::newRow("100 down 3") << 100 << -3 << QByteArray("88 (-12%)");
    QTest::newRow("95 up 1") << 95 << 1 << QByteArray("99 (+4%)");
    QTest::newRow("no step") << 120 << 0 << QByteArray("120");
    QTest::newRow("113 down 1 rounds to nearest") << 113 << -1 << QByteArray("108 (-4%)");
    QTest::newRow("100 down 7") << 100 << -7 << QByteArray("72 (-28%)");
    QTest::newRow("88 up 7") << 88 << 7 << QByteArray("113 (+28%)");
    QTest::newRow("tempo 0") << 0 << 5 << QByteArray("0 (+20%)");
}

void TestVynapiParams::formatTempo()
{
    QFETCH(int, tempo);
    QFETCH(int, step);
    QFETCH(QByteArray, text);
    char *out = nullptr;
    QCOMPARE(vyn_format_tempo(tempo, step, &out), 0);
    QCOMPARE(take(out), text);
}

void TestVynapiParams::formatMelody_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("melody");
    QTest::addColumn<QByteArray>("text");

    // Types 1, 3 and 5 print N/A whatever the melody. Types 2 and 4 map melody 0 to 3 to Mute,
    // Low, Normal and Loud.
    QTest::newRow("live") << 1 << 2 << QByteArray("N/A");
    QTest::newRow("live lossless") << 5 << 0 << QByteArray("N/A");
    QTest::newRow("live and MIDI bits") << 3 << 1 << QByteArray("N/A");
    QTest::newRow("MIDI mute") << 2 << 0 << QByteArray("Mute");
    QTest::newRow("MIDI low") << 2 << 1 << QByteArray("Low");
    QTest::newRow("MIDI normal") << 2 << 2 << QByteArray("Normal");
    QTest::newRow("lossless loud") << 4 << 3 << QByteArray("Loud");
}

void TestVynapiParams::formatMelody()
{
    QFETCH(int, type);
    QFETCH(int, melody);
    QFETCH(QByteArray, text);
    char *out = nullptr;
    QCOMPARE(vyn_format_melody(type, melody, &out), 0);
    QCOMPARE(take(out), text);
}

void TestVynapiParams::micEffects_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("abbreviation");

    // Indexes 0 to 9 each have a name and an abbreviation.
    QTest::newRow("0") << 0 << QByteArray("Off") << QByteArray("OFF");
    QTest::newRow("1") << 1 << QByteArray("Short Room") << QByteArray("SHROOM");
    QTest::newRow("2") << 2 << QByteArray("Room") << QByteArray("ROOM");
    QTest::newRow("3") << 3 << QByteArray("Small Hall") << QByteArray("SMHALL");
    QTest::newRow("4") << 4 << QByteArray("Large Hall") << QByteArray("LARHALL");
    QTest::newRow("5") << 5 << QByteArray("Short Plate") << QByteArray("SHPLATE");
    QTest::newRow("6") << 6 << QByteArray("Vocal Plate") << QByteArray("VPLATE");
    QTest::newRow("7") << 7 << QByteArray("Church") << QByteArray("CHURCH");
    QTest::newRow("8") << 8 << QByteArray("Cathedral") << QByteArray("CATHEDR");
    QTest::newRow("9") << 9 << QByteArray("Velvet Voice") << QByteArray("VELVET");
    // Effect numbers come from the device; outside the table they read as
    // empty instead of past it.
    QTest::newRow("10") << 10 << QByteArray() << QByteArray();
    QTest::newRow("-1") << -1 << QByteArray() << QByteArray();
}

void TestVynapiParams::micEffects()
{
    QFETCH(int, index);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, abbreviation);
    QCOMPARE(QByteArray(vyn_mic_effect_string(index)), name);
    QCOMPARE(QByteArray(vyn_mic_effect_abbriviation(index)), abbreviation);
    // Only real abbreviations are checked to map back to their own name.
    if (!abbreviation.isEmpty())
        QCOMPARE(QByteArray(vyn_mic_effect_string_for_abbriviation(abbreviation.constData())),
                 name);
}

void TestVynapiParams::effectForAbbreviation_data()
{
    QTest::addColumn<QByteArray>("abbreviation");
    QTest::addColumn<QByteArray>("name");

    // Only an exact, case-sensitive match finds its effect. Any other text, empty included, gives
    // "Velvet Voice", the name at index 9.
    QTest::newRow("CATHEDR") << QByteArray("CATHEDR") << QByteArray("Cathedral");
    QTest::newRow("lower case") << QByteArray("room") << QByteArray("Velvet Voice");
    QTest::newRow("longer than listed") << QByteArray("CATHEDRAL") << QByteArray("Velvet Voice");
    QTest::newRow("prefix of a listed one") << QByteArray("SH") << QByteArray("Velvet Voice");
    QTest::newRow("empty") << QByteArray("") << QByteArray("Velvet Voice");
}

void TestVynapiParams::effectForAbbreviation()
{
    QFETCH(QByteArray, abbreviation);
    QFETCH(QByteArray, name);
    QCOMPARE(QByteArray(vyn_mic_effect_string_for_abbriviation(abbreviation.constData())), name);
}

QTEST_GUILESS_MAIN(TestVynapiParams)
#include "tst_vynapi_params.moc"
