/*
 * Wraps the open, send and receive callbacks of a gSOAP context so that one deadline covers the
 * exchange. Scope objects put an abort flag, a cap and a run end into thread-local variables.
 * Opening a connection combines these with the context's own total into a deadline, which sending
 * and receiving then check before they call the saved gSOAP callbacks. An exchange that is refused
 * or cut short leaves its reason in the guard, where it stays readable until the next open resets
 * it.
 */
#include "soap/soap_guard.h"

#include "comm/onvif_util.h"
#include "stdsoap2.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

namespace zt_onvif {

namespace {

const char kGuardId[] = "zt-exchange-guard";
thread_local const std::atomic<bool>* t_abort = nullptr;
thread_local uint32_t t_cap = 0;

using clock = std::chrono::steady_clock;
// The end of the run of exchanges this thread is in; the epoch when none.
thread_local clock::time_point t_runEnd{};

struct Guard {
    SOAP_SOCKET (*fopen)(struct soap*, const char*, const char*, int) = nullptr;
    int (*fsend)(struct soap*, const char*, size_t) = nullptr;
    size_t (*frecv)(struct soap*, char*, size_t) = nullptr;
    uint32_t total_ms = 30000;
    clock::time_point deadline{};
    bool armed = false;
    uint64_t received = 0;
    const std::atomic<bool>* abort = nullptr;
    GuardEnd end = GuardEnd::none;
    int send_timeout = 0, recv_timeout = 0, connect_timeout = 0;
};

// Null when the context has no guard. The three hooks use the result unchecked, because they are
// installed together with it.
Guard* guard_of(struct soap* soap) { return static_cast<Guard*>(soap_lookup_plugin(soap, kGuardId)); }

// Zero or negative once the deadline has passed. The cast drops fractions, so less than a full
// millisecond left already counts as expired.
int64_t remaining_ms(const Guard& g)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(g.deadline - clock::now()).count();
}

// A gSOAP time-out value (seconds when positive, microseconds when negative)
// no longer than `ms`.
int capped_timeout(int configured, int64_t ms)
{
    // Everything becomes positive microseconds first. With 1200 ms left, 5 (seconds) is cut to
    // 1200000 and returned as -1200000, while -200000 is shorter and stays. In gSOAP 0 means no
    // time-out at all, so it takes the cap.
    int64_t us = configured > 0 ? static_cast<int64_t>(configured) * 1000000 : -static_cast<int64_t>(configured);
    int64_t cap = std::max<int64_t>(ms, 1) * 1000;
    if (us == 0 || us > cap)
        us = cap;
    // The limit of 2000000000 µs, about 33 minutes, keeps the value within an int.
    return -static_cast<int>(std::min<int64_t>(us, 2000000000));
}

bool aborted(const Guard& g) { return g.abort && g.abort->load(); }

SOAP_SOCKET guard_open(struct soap* soap, const char* endpoint, const char* host, int port)
{
    Guard* g = guard_of(soap);
    // The smallest bound wins: a total of 30000 with a cap of 5000 and 2000 ms left in the run
    // gives 2000.
    uint32_t total = t_cap && t_cap < g->total_ms ? t_cap : g->total_ms;
    bool runOver = false;
    if (t_runEnd != clock::time_point{}) {
        const int64_t left = std::chrono::duration_cast<std::chrono::milliseconds>(t_runEnd - clock::now()).count();
        runOver = left <= 0;
        if (!runOver && left < total)
            total = static_cast<uint32_t>(left);
    }
    // Set before connecting, so a slow connect uses up the time of the send and the reply.
    g->deadline = clock::now() + std::chrono::milliseconds(total);
    g->armed = true;
    g->received = 0;
    g->end = GuardEnd::none;
    // The pointer is kept, not the value, so a flag raised during the exchange is still seen. The
    // flag must outlive the exchange.
    g->abort = t_abort;
    g->send_timeout = soap->send_timeout;
    g->recv_timeout = soap->recv_timeout;
    g->connect_timeout = soap->connect_timeout;
    // Checked before any connection is made. When the run is over and the flag is set too, the
    // deadline is the reason reported.
    if (aborted(*g) || runOver) {
        g->end = runOver ? GuardEnd::deadline : GuardEnd::aborted;
        soap->error = SOAP_TCP_ERROR;
        return SOAP_INVALID_SOCKET;
    }
    soap->connect_timeout = capped_timeout(g->connect_timeout, total);
    SOAP_SOCKET s = g->fopen(soap, endpoint, host, port);
    // The configured value goes back, or the next open would record the shortened one as the
    // caller's setting.
    soap->connect_timeout = g->connect_timeout;
    return s;
}

int guard_send(struct soap* soap, const char* s, size_t n)
{
    Guard* g = guard_of(soap);
    // No socket: gSOAP's fallback is the process's standard output.
    if (!soap_valid_socket(soap->socket) || !g->armed) {
        g->end = GuardEnd::no_socket;
        return SOAP_EOF;
    }
    // Each send gets only the time that is still left, not a fresh allowance.
    int64_t left = remaining_ms(*g);
    if (left <= 0 || aborted(*g)) {
        g->end = left <= 0 ? GuardEnd::deadline : GuardEnd::aborted;
        return SOAP_EOF;
    }
    int saved = soap->send_timeout;
    soap->send_timeout = capped_timeout(g->send_timeout, left);
    int rc = g->fsend(soap, s, n);
    soap->send_timeout = saved;
    return rc;
}

size_t guard_recv(struct soap* soap, char* s, size_t n)
{
    Guard* g = guard_of(soap);
    if (!soap_valid_socket(soap->socket) || !g->armed) {
        g->end = GuardEnd::no_socket;
        return 0;
    }
    // Tested on entry, so even a reply of exactly the limit is refused if gSOAP asks for more
    // after it.
    if (g->received >= kMaxSoapReplyBytes) {
        // Logged only the first time, as a further read after the refusal comes through here
        // again.
        if (g->end != GuardEnd::too_large)
            log_write("ZTOnvifLog", "SoapStatus", "%s: reply above %llu bytes refused\n", soap->endpoint,
                      static_cast<unsigned long long>(kMaxSoapReplyBytes));
        g->end = GuardEnd::too_large;
        return 0;
    }
    // Wait in short slices: the deadline counts for the whole reply, and an
    // abort must not wait for the peer.
    for (;;) {
        int64_t left = remaining_ms(*g);
        if (left <= 0) {
            if (g->end != GuardEnd::deadline)
                log_write("ZTOnvifLog", "SoapStatus", "%s: no whole reply within %u ms\n", soap->endpoint, g->total_ms);
            g->end = GuardEnd::deadline;
            return 0;
        }
        if (aborted(*g)) {
            g->end = GuardEnd::aborted;
            return 0;
        }
        pollfd p{static_cast<int>(soap->socket), POLLIN, 0};
        // With 120 ms left and a silent peer the waits are 50, 50 and 20 ms, and the abort flag is
        // looked at between them.
        int r = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 50)));
        if (r > 0)
            break;
        // An interrupted poll goes round again with the time recomputed. Other poll errors end the
        // read without setting a reason.
        if (r < 0 && errno != EINTR)
            return 0;
    }
    // The request is trimmed to what the limit still allows, so the running total cannot pass it.
    std::size_t want = std::min<uint64_t>(n, kMaxSoapReplyBytes - g->received);
    int saved = soap->recv_timeout;
    soap->recv_timeout = capped_timeout(g->recv_timeout, std::max<int64_t>(remaining_ms(*g), 1));
    size_t got = g->frecv(soap, s, want);
    soap->recv_timeout = saved;
    g->received += got;
    return got;
}

// A copied context gets its own Guard, because each context deletes the one it holds.
int guard_copy(struct soap*, struct soap_plugin* dst, struct soap_plugin* src)
{
    dst->data = new (std::nothrow) Guard(*static_cast<Guard*>(src->data));
    return dst->data ? SOAP_OK : SOAP_EOM;
}

void guard_delete(struct soap*, struct soap_plugin* p) { delete static_cast<Guard*>(p->data); }

int guard_create(struct soap* soap, struct soap_plugin* p, void* arg)
{
    auto* g = new (std::nothrow) Guard;
    if (!g)
        return SOAP_EOM;
    g->total_ms = *static_cast<uint32_t*>(arg);
    // The original callbacks must be saved before the hooks replace them, or each hook would call
    // itself. A failed allocation returns earlier and leaves the context's callbacks unchanged.
    g->fopen = soap->fopen;
    g->fsend = soap->fsend;
    g->frecv = soap->frecv;
    p->id = kGuardId;
    p->data = g;
    p->fcopy = guard_copy;
    p->fdelete = guard_delete;
    soap->fopen = guard_open;
    soap->fsend = guard_send;
    soap->frecv = guard_recv;
    return SOAP_OK;
}

} // namespace

void soap_guard(struct soap* soap, uint32_t total_ms)
{
    if (total_ms == 0)
        total_ms = 1;
    // The reply's nesting: gSOAP counts it while it reads.
    soap->maxlevel = kMaxXmlDepth;
    soap->recv_maxlength = kMaxSoapReplyBytes;
    // A second registration would save the hooks as the originals, so an existing guard only takes
    // the new total. An exchange already running keeps its deadline.
    if (Guard* g = guard_of(soap)) {
        g->total_ms = total_ms;
        return;
    }
    soap_register_plugin_arg(soap, guard_create, &total_ms);
}

GuardEnd soap_guard_end(struct soap* soap)
{
    Guard* g = guard_of(soap);
    return g ? g->end : GuardEnd::none;
}

// The values replace the outer scope's rather than combine with them: an inner cap of 0 lifts an
// outer cap until the inner scope ends. Scopes must end in reverse order, on the thread that made
// them.
soap_abort_scope::soap_abort_scope(const std::atomic<bool>* flag, uint32_t cap_ms)
    : m_previous(t_abort), m_previousCap(t_cap)
{
    t_abort = flag;
    t_cap = cap_ms;
}
soap_abort_scope::~soap_abort_scope()
{
    t_abort = m_previous;
    t_cap = m_previousCap;
}

soap_run_bound::soap_run_bound(uint32_t total_ms) : m_previous(t_runEnd.time_since_epoch().count())
{
    // An outer scope of 10000 ms with an inner one of 8000 ms opened 4000 ms later would end at
    // 12000, so the end stays at 10000.
    const clock::time_point end = clock::now() + std::chrono::milliseconds(total_ms);
    if (t_runEnd == clock::time_point{} || end < t_runEnd)
        t_runEnd = end;
}

soap_run_bound::~soap_run_bound()
{
    t_runEnd = clock::time_point(clock::duration(m_previous));
}

} // namespace zt_onvif
