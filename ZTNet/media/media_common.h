// Pieces the recorded-media sessions share: device times as UTC, the
// counting semaphore that wakes their senders, the stream key of HTTP-API
// devices and the device's refusal codes.
#pragma once
#include "ZTNet.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class SessionHost;
namespace zt { class http_client; }

namespace ztnet {

class Event;

// Seconds since 1970 of a device time read as UTC (Gregorian leap rule).
int64_t datetime_seconds(const DateTime& t);
uint64_t datetime_us(const DateTime& t);
// A time in microseconds since 1970 as a UTC device time, rounded down to
// whole seconds.
DateTime datetime_of_us(uint64_t us);
DateTime datetime_of_seconds(int64_t s);
// "%04d-%02d-%02d %02d:%02d:%02d"
std::string datetime_text(const DateTime& t);

// A mutex, a condition and a signed count.
class CountingSemaphore {
public:
    // Raises the count n times (n of 1 or less: once), waking a waiter each time.
    void raise(int n = 1);
    // Takes one count within ms (-1: without limit); false on a time-out.
    bool wait(int ms);
    // Takes every count there is.
    void drain();

private:
    std::mutex m_;
    std::condition_variable cv_;
    int count_ = 0;
};

// A stream key from "/API/Web/Get_Private_Key" for a session of an HTTP-API
// device. The HTTP client lives in `slot` (under `slot_mutex`) while the
// request is in flight, so a stop can close it; nothing starts once `stop`
// is set. Also gives the session's encryption flag and the P2P type.
bool request_stream_key(SessionHost* conn, const char* label, Event& stop, std::mutex& slot_mutex,
                        std::shared_ptr<zt::http_client>& slot, std::string& id, std::string& key, bool& encrypt,
                        int& login_type);
// Closes the client in `slot`, if any (a pending key request fails at once).
void close_stream_key_client(std::mutex& slot_mutex, std::shared_ptr<zt::http_client>& slot);

// The device's reason for refusing a recorded stream as a status id; 0 when
// the code has none. `final` tells whether retrying cannot help.
uint32_t record_refusal_status(uint32_t code, bool* final = nullptr);

const char* record_stream_type_text(uint8_t t, const char* other);

// errno after a failed receive: a time-out, the peer closing (no system
// error), or anything else.
enum class RecvFailure { Timeout, Closed, Error };
RecvFailure recv_failure_kind();

} // namespace ztnet
