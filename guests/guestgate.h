#ifndef GUESTGATE_H
#define GUESTGATE_H

// What the server's threads decide before a guest's call may reach the
// window thread: the room code (compared in constant time; an address that
// keeps guessing is slowed down and then locked out), how often an address
// and a phone may call, and how much of the window thread's time the calls
// may take in all each second.  Thread-safe; every table in it has a fixed
// bound.
#include <chrono>
#include <map>
#include <mutex>
#include <string>

class GuestGate
{
public:
    enum class Verdict {
        Open,      // the right code
        Wrong,     // a wrong code, counted
        Wait,      // too soon after wrong codes: not even compared
        LockedOut, // too many wrong codes from this address
    };

    // Wrong codes an address may send at full speed; each one after doubles
    // the wait before the next (1 s, 2 s, 4 s, ...), and at LockoutGuesses
    // the address is locked out until the page is closed to guests.
    static constexpr int FreeGuesses = 3;
    static constexpr int LockoutGuesses = 10;
    // Calls of any kind per address, and searches per phone: a steady rate
    // and the burst allowed on top.
    static constexpr double CallsPerSecond = 10;
    static constexpr double CallBurst = 40;
    static constexpr double SearchesPerSecond = 6;
    static constexpr double SearchBurst = 15;
    // The window thread's time the guests' calls may take, in all, each
    // second, and the most that may be saved up.
    static constexpr double WindowMsPerSecond = 200;
    static constexpr double WindowMsBurst = 40;
    // One address's share of that time, so that a flood from one address
    // cannot spend what the other guests' calls need.
    static constexpr double AddressWindowMsPerSecond = 50;
    static constexpr double AddressWindowMsBurst = 20;
    static constexpr double AdmissionMs = 0.25;
    // Addresses and phones remembered at most; the quietest are forgotten
    // first, locked-out addresses never.
    static constexpr size_t MaxAddresses = 4096;
    static constexpr size_t MaxPhones = 4096;

    void setCode(const std::string& code);
    // The first wait after the free guesses (tests shorten it).
    void setFirstWait(std::chrono::milliseconds wait)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_firstWait = wait;
    }
    Verdict checkCode(const std::string& address, const std::string& code);
    // Seconds an address must wait before its next code is compared.
    int waitSeconds(const std::string& address) const;
    int lockedOutCount() const;
    // Forgets every wrong code: the page was closed to guests.
    void forgetGuesses();

    // One call from the address; false when it is one too many.
    bool admitCall(const std::string& address);
    // One search from the phone (its page's token, or its address when it
    // sends none).
    bool admitSearch(const std::string& phone);
    // Whether the window thread has time for another call from the address
    // now, in all and within the address's share; the call's actual cost is
    // charged to both once it has run.
    bool admitWindowCall(const std::string& address);
    void chargeWindowTime(const std::string& address, double milliseconds);

private:
    using Clock = std::chrono::steady_clock;
    struct Bucket {
        double level = 0;
        Clock::time_point at{};
    };
    struct Guesser {
        int wrong = 0;
        Clock::time_point nextTry{};
    };
    static bool take(Bucket& bucket, bool fresh, double rate, double burst, double amount,
                     Clock::time_point now);
    template <typename Map>
    static void makeRoom(Map& map, size_t bound);

    mutable std::mutex m_mutex;
    std::string m_code;
    std::map<std::string, Guesser> m_guessers;
    std::map<std::string, Bucket> m_calls;
    std::map<std::string, Bucket> m_searches;
    Bucket m_window;
    std::map<std::string, Bucket> m_windowShares;
    bool m_windowStarted = false;
    int m_lockedOut = 0;
    std::chrono::milliseconds m_firstWait{1000};
};

#endif // GUESTGATE_H
