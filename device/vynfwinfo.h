#ifndef VYNFWINFO_H
#define VYNFWINFO_H

#include <QMetaType>

// Firmware version the device reported during the handshake.
struct VynFwInfo {
    VynFwInfo() = default;
    // Braces, not parentheses: <sys/sysmacros.h> defines major() and
    // minor() as function-like macros.
    VynFwInfo(int major_, int minor_, int patch_)
        : major{major_}
        , minor{minor_}
        , patch{patch_}
    { }

    int major = 0;
    int minor = 0;
    int patch = 0;
};

inline bool operator==(const VynFwInfo &a, const VynFwInfo &b)
{
    return a.major == b.major && a.minor == b.minor && a.patch == b.patch;
}

inline bool operator!=(const VynFwInfo &a, const VynFwInfo &b)
{
    return !(a == b);
}

Q_DECLARE_METATYPE(VynFwInfo)

#endif // VYNFWINFO_H
