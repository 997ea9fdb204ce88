#ifndef VYN_DEVSIM_SIMSOUND_H
#define VYN_DEVSIM_SIMSOUND_H

#include <QByteArray>

// The device's sound settings: master volume and the microphone's volume,
// effect and effect level.  Setters refuse values out of range; steps stay
// within the range.
class SimSound
{
public:
    static constexpr int kEffectCount = 10;
    static constexpr int kMinMicVolume = -3, kMaxMicVolume = 3;
    static constexpr int kMaxLevel = 100;
    static constexpr int kMaxVolume = 100;
    static constexpr int kStep = 5; // of the volume and the effect level

    static const char *effectAbbreviation(int index);
    // -1 when the text is no effect's abbreviation.
    static int effectIndex(const QByteArray &abbreviation);

    bool setVolume(int volume);
    bool setMicVolume(int volume);
    bool setEffect(int index);
    bool setEffectLevel(int level);
    void stepVolume(int direction);
    void stepMicVolume(int direction);
    void stepEffect(int direction);
    void stepEffectLevel(int direction);

    // "volume 80"
    QByteArray volumeLine() const;
    // "mic-effect ROOM 40 1": the effect, its level, the microphone volume.
    QByteArray micEffectLine() const;

private:
    int m_volume = 80;
    int m_micVolume = 0;
    int m_effect = 2;
    int m_effectLevel = 40;
};

#endif
