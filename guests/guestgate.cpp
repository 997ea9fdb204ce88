// The room code's guard and the guests' rate limits.
#include "guestgate.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace {

// Compares without stopping at the first difference, so the answer's time
// tells nothing about how much of a guess was right.
bool sameInConstantTime(const std::string& a, const std::string& b)
{
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        difference |= static_cast<unsigned char>(x ^ y);
    }
    return difference == 0;
}

} // namespace

void GuestGate::setCode(const std::string& code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_code = code;
}

GuestGate::Verdict GuestGate::checkCode(const std::string& address, const std::string& code)
{
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_guessers.find(address);
    if (it != m_guessers.end()) {
        if (it->second.wrong >= LockoutGuesses)
            return Verdict::LockedOut;
        if (now < it->second.nextTry)
            return Verdict::Wait;
    }
    // An empty code is never the room's: a room without a code is closed.
    if (!m_code.empty() && sameInConstantTime(code, m_code)) {
        if (it != m_guessers.end())
            m_guessers.erase(it);
        return Verdict::Open;
    }
    if (it == m_guessers.end()) {
        makeRoom(m_guessers, MaxAddresses);
        if (m_guessers.size() >= MaxAddresses)
            return Verdict::Wait; // the table is full of locked-out addresses
        it = m_guessers.emplace(address, Guesser()).first;
    }
    Guesser& guesser = it->second;
    ++guesser.wrong;
    if (guesser.wrong >= LockoutGuesses) {
        ++m_lockedOut;
        return Verdict::LockedOut;
    }
    if (guesser.wrong >= FreeGuesses)
        guesser.nextTry = now + m_firstWait * (1 << (guesser.wrong - FreeGuesses));
    return Verdict::Wrong;
}

int GuestGate::waitSeconds(const std::string& address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_guessers.find(address);
    if (it == m_guessers.end())
        return 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(it->second.nextTry -
                                                                            Clock::now())
                          .count();
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

int GuestGate::lockedOutCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lockedOut;
}

void GuestGate::forgetGuesses()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_guessers.clear();
    m_lockedOut = 0;
}

bool GuestGate::take(Bucket& bucket, bool fresh, double rate, double burst, double amount,
                     Clock::time_point now)
{
    if (fresh) {
        bucket.level = burst;
    } else {
        const double seconds = std::chrono::duration<double>(now - bucket.at).count();
        bucket.level = std::min(burst, bucket.level + seconds * rate);
    }
    bucket.at = now;
    if (bucket.level < amount)
        return false;
    bucket.level -= amount;
    return true;
}

// Forgets entries until there is room for one more: those whose buckets are
// full again (they have been quiet long enough to be as new) first, then
// guessers that are neither waiting nor locked out.
template <typename Map>
void GuestGate::makeRoom(Map& map, size_t bound)
{
    if (map.size() < bound)
        return;
    const Clock::time_point now = Clock::now();
    for (auto it = map.begin(); it != map.end();) {
        bool quiet = false;
        if constexpr (std::is_same<typename Map::mapped_type, Guesser>::value)
            quiet = it->second.wrong < LockoutGuesses && it->second.nextTry <= now;
        else
            quiet = now - it->second.at > std::chrono::seconds(10);
        it = quiet ? map.erase(it) : std::next(it);
    }
}

bool GuestGate::admitCall(const std::string& address)
{
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_calls.find(address);
    const bool fresh = it == m_calls.end();
    if (fresh) {
        makeRoom(m_calls, MaxAddresses);
        if (m_calls.size() >= MaxAddresses)
            return false;
        it = m_calls.emplace(address, Bucket()).first;
    }
    return take(it->second, fresh, CallsPerSecond, CallBurst, 1, now);
}

bool GuestGate::admitSearch(const std::string& phone)
{
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_searches.find(phone);
    const bool fresh = it == m_searches.end();
    if (fresh) {
        makeRoom(m_searches, MaxPhones);
        if (m_searches.size() >= MaxPhones)
            return false;
        it = m_searches.emplace(phone, Bucket()).first;
    }
    return take(it->second, fresh, SearchesPerSecond, SearchBurst, 1, now);
}

bool GuestGate::admitWindowCall(const std::string& address)
{
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_windowShares.find(address);
    const bool freshShare = it == m_windowShares.end();
    if (freshShare) {
        makeRoom(m_windowShares, MaxAddresses);
        if (m_windowShares.size() >= MaxAddresses)
            return false;
        it = m_windowShares.emplace(address, Bucket()).first;
    }
    const bool fresh = !m_windowStarted;
    m_windowStarted = true;
    // A little is taken now, so that calls admitted together cannot all
    // spend the same time; the rest of the cost is charged once the call
    // has run.  The share is asked first: a call it refuses takes nothing
    // of the total.
    if (!take(it->second, freshShare, AddressWindowMsPerSecond, AddressWindowMsBurst, AdmissionMs,
              now))
        return false;
    if (take(m_window, fresh, WindowMsPerSecond, WindowMsBurst, AdmissionMs, now))
        return true;
    it->second.level += AdmissionMs;
    return false;
}

void GuestGate::chargeWindowTime(const std::string& address, double milliseconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A debt is allowed: a costly call delays the next ones.
    const double cost = std::max(0.0, milliseconds - AdmissionMs);
    m_window.level = std::max(-WindowMsBurst, m_window.level - cost);
    const auto it = m_windowShares.find(address);
    if (it != m_windowShares.end())
        it->second.level = std::max(-AddressWindowMsBurst, it->second.level - cost);
}
