#include "recording_backend.h"

#include "onvif_sdk_wrapper.h"
#include "zt_sdk_wrapper.h"

#include "ZTNet.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <type_traits>

namespace rb = recording_backend;

namespace {

// The object behind a handle this backend gave out.
struct Fake {
    bool isDevice = false;
    std::mutex fire; // held while one of its callbacks runs
    bool active = false;
    Fake* device = nullptr; // a session's device
    qt_status_callback connection = nullptr;
    qt_json_report_callback jsonReport = nullptr;
    qt_binary_report_callback binaryReport = nullptr;
    qt_status_callback status = nullptr;
    qt_upgrade_callback upgrade = nullptr;
    qt_face_alarm_data_callback faceAlarm = nullptr;
    qt_face_data_callback faceData = nullptr;
    void* user = nullptr;
};

struct Search {
    qt_status_callback callback = nullptr;
    void* user = nullptr;
};

struct RemoteTest {
    qt_remote_test_callback callback = nullptr;
    void* user = nullptr;
};

struct AsyncQuery {
    qt_async_query_callback callback = nullptr;
    void* user = nullptr;
    std::string json; // the request as it was handed over
};

struct Registry {
    std::mutex lock;
    std::vector<rb::Call> calls;
    std::map<std::string, int64_t> scripts;
    std::map<std::string, rb::Hook> hooks;
    std::vector<std::unique_ptr<Fake>> fakes;
    std::set<const void*> handles;
    std::vector<Search> searches;
    std::vector<RemoteTest> tests;
    std::vector<AsyncQuery> asyncQueries;
};

Registry& reg()
{
    static Registry r;
    return r;
}

Fake* fakeOf(const void* handle)
{
    std::lock_guard<std::mutex> l(reg().lock);
    return reg().handles.count(handle) ? static_cast<Fake*>(const_cast<void*>(handle)) : nullptr;
}

Fake* newFake(bool device)
{
    auto f = std::make_unique<Fake>();
    f->isDevice = device;
    Fake* raw = f.get();
    std::lock_guard<std::mutex> l(reg().lock);
    reg().fakes.push_back(std::move(f));
    reg().handles.insert(raw);
    return raw;
}

// --- argument formatting ---------------------------------------------------------

struct Arg {
    std::string text;
    uintptr_t raw = 0;

    Arg(const char* s) : text(s ? s : "null"), raw(reinterpret_cast<uintptr_t>(s)) {}
    Arg(char* p) : Arg(static_cast<const void*>(p)) {}
    Arg(float f) : text(std::to_string(f)) {}
    Arg(bool b) : text(b ? "true" : "false"), raw(b) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
    Arg(T v) : text(std::to_string(int64_t(v))), raw(uintptr_t(v))
    {
    }
    template <class T>
    Arg(T* p) : raw(reinterpret_cast<uintptr_t>(p))
    {
        text = pointerText(p);
    }
    template <class R, class... A>
    Arg(R (*f)(A...)) : raw(reinterpret_cast<uintptr_t>(f))
    {
        text = pointerText(reinterpret_cast<const void*>(f));
    }

    static std::string pointerText(const void* p)
    {
        if (!p)
            return "null";
        char buf[32];
        std::snprintf(buf, sizeof(buf), "%p", p);
        return buf;
    }
};

template <class... T>
std::vector<Arg> pack(T... values)
{
    return {Arg(values)...};
}

const char* const kSessionStartsWithDevice[] = {
    "zt_search_record_by_month", "zt_search_record_by_day", "zt_start_download_by_file", "zt_start_download_by_time",
    "zt_start_talk_to_device", "zt_start_talk_to_channel", "zt_start_playback_thumbnails"};
const char* const kStops[] = {
    "zt_stop_preview", "zt_stop_search_record", "zt_stop_download", "zt_stop_playback", "zt_stop_talk",
    "zt_stop_convert_file", "zt_stop_playback_thumbnails", "zt_stop_local_playback_thumbnails",
    "zt_stop_human_face_alarm_report", "zt_stop_human_face_param", "zt_stop_upgrade", "zt_stop_p2p_tunnel",
    "zt_stop_http_client", "onvif_stop_preview"};

bool named(const std::string& fn, const char* const* list, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (fn == list[i])
            return true;
    return false;
}

template <class P>
const P* record(const rb::Call& c)
{
    return reinterpret_cast<const P*>(c.raw.at(0));
}

void startSession(Fake* s, void* device, qt_status_callback status, void* user)
{
    if (!s)
        return;
    std::lock_guard<std::mutex> g(s->fire);
    s->device = fakeOf(device);
    s->status = status;
    s->user = user;
    s->active = true;
}

// Keeps what a call hands over, before its hook runs.
void keep(const rb::Call& c, void* result)
{
    const std::string& fn = c.fn;
    Fake* out = fakeOf(result);
    if (fn == "zt_device_login_ex" || fn == "onvif_device_login") {
        const auto* p = record<device_login_param>(c);
        Fake* d = p ? fakeOf(p->device) : nullptr;
        if (!d)
            return;
        std::lock_guard<std::mutex> g(d->fire);
        d->connection = p->status_callback;
        d->jsonReport = p->json_report_callback;
        d->binaryReport = p->binary_report_callback;
        d->user = p->user;
        d->active = true;
    } else if (named(fn, kSessionStartsWithDevice, std::size(kSessionStartsWithDevice))) {
        startSession(out, reinterpret_cast<void*>(c.raw[0]), reinterpret_cast<qt_status_callback>(c.raw[2]),
                     reinterpret_cast<void*>(c.raw[3]));
    } else if (fn == "zt_start_upgrade") {
        startSession(out, reinterpret_cast<void*>(c.raw[0]), nullptr, reinterpret_cast<void*>(c.raw[3]));
        if (out)
            out->upgrade = reinterpret_cast<qt_upgrade_callback>(c.raw[2]);
    } else if (fn == "zt_start_convert_file" || fn == "zt_start_p2p_tunnel") {
        startSession(out, nullptr, reinterpret_cast<qt_status_callback>(c.raw[1]), reinterpret_cast<void*>(c.raw[2]));
    } else if (fn == "zt_start_preview" || fn == "onvif_start_preview") {
        if (const auto* p = record<_preview_param_>(c))
            startSession(out, p->device, p->status_callback, p->user);
    } else if (fn == "zt_start_remote_playback") {
        if (const auto* p = record<remote_playback_param>(c))
            startSession(out, p->device, p->status_callback, p->user);
    } else if (fn == "zt_start_local_playback") {
        if (const auto* p = record<_local_playback_param_>(c))
            startSession(out, nullptr, p->status_callback, p->user);
    } else if (fn == "zt_start_sync_playback") {
        if (const auto* p = record<sync_playback_param>(c))
            startSession(out, nullptr, p->status_callback, p->user);
    } else if (fn == "zt_start_http_client") {
        if (const auto* p = record<http_client_param>(c))
            startSession(out, nullptr, p->callback, p->user);
    } else if (fn == "zt_start_human_face_alarm_report") {
        if (const auto* p = record<human_face_alarm_report_param>(c)) {
            startSession(out, p->device, p->status_callback, p->user);
            if (out)
                out->faceAlarm = p->data_callback;
        }
    } else if (fn == "zt_start_human_face_param") {
        if (const auto* p = record<human_face_param>(c)) {
            startSession(out, p->device, p->status_callback, p->user);
            if (out)
                out->faceData = p->data_callback;
        }
    } else if (fn == "zt_search_device" || fn == "onvif_search_device_start") {
        std::lock_guard<std::mutex> l(reg().lock);
        reg().searches.push_back({reinterpret_cast<qt_status_callback>(c.raw[1]), reinterpret_cast<void*>(c.raw[2])});
    } else if (fn == "zt_start_async_query_json") {
        const auto* p = reinterpret_cast<const async_query_json_param*>(c.raw[1]);
        std::lock_guard<std::mutex> l(reg().lock);
        reg().asyncQueries.push_back(p ? AsyncQuery{p->callback, p->user,
                                                    p->json ? std::string(p->json, size_t(std::max(0, p->length)))
                                                            : std::string()}
                                       : AsyncQuery{});
    } else if (fn == "zt_remote_test") {
        std::lock_guard<std::mutex> l(reg().lock);
        reg().tests.push_back({reinterpret_cast<qt_remote_test_callback>(c.raw[3]), reinterpret_cast<void*>(c.raw[4])});
    }
}

void deactivate(Fake* f)
{
    if (!f)
        return;
    std::lock_guard<std::mutex> g(f->fire); // waits for a callback that runs
    f->active = false;
}

// What a call ends, after its hook ran: a logged-out device stops its
// sessions too, as the SDK does.
void finish(const rb::Call& c)
{
    const std::string& fn = c.fn;
    if (fn == "zt_device_logout" || fn == "onvif_device_logout" || fn == "zt_destroy_device" ||
        fn == "onvif_destroy_device") {
        Fake* d = fakeOf(reinterpret_cast<void*>(c.raw[0]));
        if (!d)
            return;
        deactivate(d);
        std::vector<Fake*> sessions;
        {
            std::lock_guard<std::mutex> l(reg().lock);
            for (auto& f : reg().fakes)
                if (!f->isDevice && f->device == d)
                    sessions.push_back(f.get());
        }
        for (Fake* s : sessions)
            deactivate(s);
    } else if (named(fn, kStops, std::size(kStops))) {
        deactivate(fakeOf(reinterpret_cast<void*>(c.raw[0])));
    }
}

template <class R>
R answer(const char* name, std::vector<Arg> args)
{
    rb::Call call;
    call.fn = name;
    call.thread = std::this_thread::get_id();
    call.time = std::chrono::steady_clock::now();
    for (Arg& a : args) {
        call.args.push_back(std::move(a.text));
        call.raw.push_back(a.raw);
    }
    bool scripted = false;
    int64_t value = 0;
    rb::Hook hook;
    {
        std::lock_guard<std::mutex> l(reg().lock);
        reg().calls.push_back(call);
        auto s = reg().scripts.find(call.fn);
        if (s != reg().scripts.end()) {
            scripted = true;
            value = s->second;
        }
        auto h = reg().hooks.find(call.fn);
        if (h != reg().hooks.end())
            hook = h->second;
    }
    void* handle = nullptr;
    R result{};
    if constexpr (std::is_pointer_v<R>) {
        handle = scripted ? reinterpret_cast<void*>(uintptr_t(value))
                          : newFake(call.fn == "zt_create_device" || call.fn == "onvif_create_device");
        result = handle;
    } else {
        result = R(value);
    }
    keep(call, handle);
    if (hook)
        hook(call, handle);
    finish(call);
    return result;
}

// Runs fn on a new thread holding the target's fire lock; false when the
// target is inactive or fn had nothing to call.
bool fireOn(Fake* f, const std::function<bool(Fake&)>& fn)
{
    if (!f)
        return false;
    bool fired = false;
    std::thread t([&] {
        std::lock_guard<std::mutex> g(f->fire);
        if (f->active)
            fired = fn(*f);
    });
    t.join();
    return fired;
}

} // namespace

// --- the backend functions ----------------------------------------------------------

extern "C" {
#define RB_FN(ret, name, params, args) \
    ret name params { return answer<ret> (#name, pack args); }
#include "recording_backend_functions.h"
#undef RB_FN

// No frame has come to a fake session: no clock shift measured.
int zt_record_clock_shift(void* session, int64_t* shift_us)
{
    if (shift_us)
        *shift_us = 0;
    (void)answer<int>("zt_record_clock_shift", pack(session, shift_us));
    return -1;
}
int onvif_record_clock_shift(void* session, int64_t* shift_us)
{
    if (shift_us)
        *shift_us = 0;
    (void)answer<int>("onvif_record_clock_shift", pack(session, shift_us));
    return -1;
}

// The one network SDK function the facade calls itself. Weak: a test that
// also links the network SDK gets the SDK's own.
__attribute__((weak)) int32_t ZTNetRegisterP2PProcessCallback(void)
{
    return int32_t(answer<int>("ZTNetRegisterP2PProcessCallback", {}));
}
}

// --- control ----------------------------------------------------------------------------

namespace recording_backend {

void reset()
{
    std::lock_guard<std::mutex> l(reg().lock);
    reg().calls.clear();
    reg().scripts.clear();
    reg().hooks.clear();
    reg().fakes.clear();
    reg().handles.clear();
    reg().searches.clear();
    reg().tests.clear();
    reg().asyncQueries.clear();
}

std::vector<Call> calls()
{
    std::lock_guard<std::mutex> l(reg().lock);
    return reg().calls;
}

std::vector<Call> calls(const std::string& fn)
{
    std::vector<Call> out;
    std::lock_guard<std::mutex> l(reg().lock);
    for (const Call& c : reg().calls)
        if (c.fn == fn)
            out.push_back(c);
    return out;
}

size_t count(const std::string& fn)
{
    return calls(fn).size();
}

Call last()
{
    std::lock_guard<std::mutex> l(reg().lock);
    return reg().calls.empty() ? Call() : reg().calls.back();
}

void script(const std::string& fn, int64_t value)
{
    std::lock_guard<std::mutex> l(reg().lock);
    reg().scripts[fn] = value;
}

void onCall(const std::string& fn, Hook hook)
{
    std::lock_guard<std::mutex> l(reg().lock);
    reg().hooks[fn] = std::move(hook);
}

bool isFake(void* handle)
{
    return fakeOf(handle) != nullptr;
}

void* deviceOf(void* session)
{
    Fake* s = fakeOf(session);
    return s ? s->device : nullptr;
}

bool fireConnection(void* device, const std::string& text)
{
    return fireOn(fakeOf(device), [&](Fake& d) {
        if (!d.connection)
            return false;
        d.connection(text.c_str(), d.user);
        return true;
    });
}

bool fireJsonReport(void* device, const std::string& kind, const std::string& json)
{
    return fireOn(fakeOf(device), [&](Fake& d) {
        if (!d.jsonReport)
            return false;
        d.jsonReport(kind.c_str(), json.c_str(), d.user);
        return true;
    });
}

bool fireBinaryReport(void* device, int kind, const std::string& bytes)
{
    return fireOn(fakeOf(device), [&](Fake& d) {
        if (!d.binaryReport)
            return false;
        std::string copy = bytes;
        d.binaryReport(kind, copy.data(), int(copy.size()), d.user);
        return true;
    });
}

bool fireSession(void* session, const char* text)
{
    return fireOn(fakeOf(session), [&](Fake& s) {
        if (s.upgrade) {
            s.upgrade(text, nullptr, s.user);
            return true;
        }
        if (!s.status)
            return false;
        s.status(text, s.user);
        return true;
    });
}

bool fireFaceAlarm(void* session, const std::string& data, const std::string& head)
{
    return fireOn(fakeOf(session), [&](Fake& s) {
        if (!s.faceAlarm)
            return false;
        s.faceAlarm(data.data(), int(data.size()), head.c_str(), s.user);
        return true;
    });
}

bool fireFaceData(void* session, const std::string& data)
{
    return fireOn(fakeOf(session), [&](Fake& s) {
        if (!s.faceData)
            return false;
        s.faceData(data.data(), int(data.size()), s.user);
        return true;
    });
}

namespace {

// The n-th kept entry of a list of the registry, copied out under its lock.
template <class T>
bool keptEntry(const std::vector<T>& list, size_t n, T& out)
{
    std::lock_guard<std::mutex> l(reg().lock);
    if (n >= list.size())
        return false;
    out = list[n];
    return true;
}

} // namespace

bool fireSearch(size_t n, const char* text)
{
    Search s;
    if (!keptEntry(reg().searches, n, s) || !s.callback)
        return false;
    std::thread t([&] { s.callback(text, s.user); });
    t.join();
    return true;
}

std::string asyncQueryJson(size_t n)
{
    AsyncQuery q;
    keptEntry(reg().asyncQueries, n, q);
    return q.json;
}

bool fireAsyncQuery(size_t n, const std::string& text)
{
    AsyncQuery q;
    if (!keptEntry(reg().asyncQueries, n, q) || !q.callback)
        return false;
    // Not zero-terminated, as the SDK hands it over.
    std::vector<char> bytes(text.begin(), text.end());
    std::thread t([&] { q.callback(bytes.data(), int(bytes.size()), q.user); });
    t.join();
    return true;
}

bool fireRemoteTest(size_t n, int result, const std::string& text)
{
    RemoteTest r;
    if (!keptEntry(reg().tests, n, r) || !r.callback)
        return false;
    std::thread t([&] { r.callback(result, text.c_str(), r.user); });
    t.join();
    return true;
}

// --- storm ----------------------------------------------------------------------------------

struct Storm::State {
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> fired{0};
    std::vector<std::thread> threads;
};

Storm::Storm(int threads)
    : m_state(new State)
{
    static const char* const kStatus[] = {R"({"status":"connecting"})", R"({"status":"success","info":{}})",
                                          R"({"status":"close"})"};
    for (int t = 0; t < threads; ++t) {
        m_state->threads.emplace_back([state = m_state, t] {
            uint64_t round = uint64_t(t);
            while (!state->stop) {
                std::vector<Fake*> targets;
                {
                    std::lock_guard<std::mutex> l(reg().lock);
                    for (auto& f : reg().fakes)
                        targets.push_back(f.get());
                }
                for (Fake* f : targets) {
                    if (state->stop)
                        break;
                    std::lock_guard<std::mutex> g(f->fire);
                    if (!f->active)
                        continue;
                    ++round;
                    if (f->isDevice) {
                        if (f->connection)
                            f->connection(kStatus[round % 3], f->user);
                        if (f->jsonReport)
                            f->jsonReport("ZTSDKChannelStatusEx", R"({"channel":0})", f->user);
                        char report[8] = {1, 2, 3, 4, 5, 6, 7, 8};
                        if (f->binaryReport)
                            f->binaryReport(611, report, int(sizeof(report)), f->user);
                    } else if (f->status) {
                        f->status(R"({"status":"open stream success"})", f->user);
                    }
                    state->fired += 1;
                }
                std::this_thread::yield();
            }
        });
    }
}

Storm::~Storm()
{
    m_state->stop = true;
    for (std::thread& t : m_state->threads)
        t.join();
    delete m_state;
}

uint64_t Storm::fired() const
{
    return m_state->fired;
}

} // namespace recording_backend
