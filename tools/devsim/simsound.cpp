/*
 * Holds the simulated device's sound settings and turns them into the lines it reports. The effect
 * is stored as an index into a fixed table of abbreviations, and effectIndex and
 * effectAbbreviation convert between command words and that index. Setters go through setWithin,
 * which refuses an out-of-range value and leaves the field unchanged. Steps add a signed direction
 * and clamp the result instead of refusing it.
 */
#include "simsound.h"

#include <algorithm>

namespace {

const char *const kEffects[SimSound::kEffectCount] = {"OFF",     "SHROOM",  "ROOM",   "SMHALL",
                                                      "LARHALL", "SHPLATE", "VPLATE", "CHURCH",
                                                      "CATHEDR", "VELVET"};

bool setWithin(int value, int lo, int hi, int *field)
{
    if (value < lo || value > hi)
        return false;
    *field = value;
    return true;
}

} // namespace

const char *SimSound::effectAbbreviation(int index)
{
    // Clamping turns an out-of-range index into the first or last abbreviation, so the lookup
    // never reads outside the table.
    return kEffects[std::clamp(index, 0, kEffectCount - 1)];
}

int SimSound::effectIndex(const QByteArray &abbreviation)
{
    for (int i = 0; i < kEffectCount; ++i) {
        if (abbreviation == kEffects[i])
            return i;
    }
    return -1;
}

bool SimSound::setVolume(int volume)
{
    return setWithin(volume, 0, kMaxVolume, &m_volume);
}

bool SimSound::setMicVolume(int volume)
{
    return setWithin(volume, kMinMicVolume, kMaxMicVolume, &m_micVolume);
}

bool SimSound::setEffect(int index)
{
    return setWithin(index, 0, kEffectCount - 1, &m_effect);
}

bool SimSound::setEffectLevel(int level)
{
    return setWithin(level, 0, kMaxLevel, &m_effectLevel);
}

void SimSound::stepVolume(int direction)
{
    // Volume and effect level move kStep per unit of direction: from 98, one step up clamps at
    // 100. The mic volume and the effect move by one per unit.
    m_volume = std::clamp(m_volume + direction * kStep, 0, kMaxVolume);
}

void SimSound::stepMicVolume(int direction)
{
    m_micVolume = std::clamp(m_micVolume + direction, kMinMicVolume, kMaxMicVolume);
}

void SimSound::stepEffect(int direction)
{
    m_effect = std::clamp(m_effect + direction, 0, kEffectCount - 1);
}

void SimSound::stepEffectLevel(int direction)
{
    m_effectLevel = std::clamp(m_effectLevel + direction * kStep, 0, kMaxLevel);
}

QByteArray SimSound::volumeLine() const
{
    return "volume " + QByteArray::number(m_volume);
}

QByteArray SimSound::micEffectLine() const
{
    // With the initial values this gives "mic-effect ROOM 40 0", since effect index 2 is ROOM.
    return QByteArray("mic-effect ") + kEffects[m_effect] + ' ' +
           QByteArray::number(m_effectLevel) + ' ' + QByteArray::number(m_micVolume);
}
