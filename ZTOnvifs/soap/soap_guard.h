// Bounds of every SOAP exchange, whatever the peer does: one deadline for the
// whole exchange (connect, send and the complete reply), a size limit on the
// reply, a nesting limit on its XML, no exchange without a socket (gSOAP
// would otherwise write the request to stdout and read stdin), and an abort
// flag that ends a pending exchange within a few tens of milliseconds.
#pragma once

#include "comm/xml_bounds.h"

#include <atomic>
#include <cstdint>

struct soap;

namespace zt_onvif {

constexpr uint64_t kMaxSoapReplyBytes = kMaxXmlBytes;

// Installs the guard on a context (once; later calls only change the total).
// `total_ms` bounds each exchange from its connect to the reply's last byte.
void soap_guard(struct soap* soap, uint32_t total_ms);

// Why the last exchange on the context ended early, for logs and tests.
enum class GuardEnd { none, deadline, too_large, aborted, no_socket };
GuardEnd soap_guard_end(struct soap* soap);

// Exchanges started on this thread end early once `*flag` is true (null: no
// flag), and last at most `cap_ms` each when it is not 0. A session sets the
// flag on its own thread for the time of its loop.
class soap_abort_scope {
public:
    explicit soap_abort_scope(const std::atomic<bool>* flag, uint32_t cap_ms = 0);
    ~soap_abort_scope();
    soap_abort_scope(const soap_abort_scope&) = delete;
    soap_abort_scope& operator=(const soap_abort_scope&) = delete;

private:
    const std::atomic<bool>* m_previous;
    uint32_t m_previousCap;
};

// One bound for a run of exchanges on this thread (a login, a PTZ command):
// every exchange started while the scope lives ends by `total_ms` after its
// start at the latest, and none starts once that time is past. An inner
// scope never reaches beyond an outer one.
class soap_run_bound {
public:
    explicit soap_run_bound(uint32_t total_ms);
    ~soap_run_bound();
    soap_run_bound(const soap_run_bound&) = delete;
    soap_run_bound& operator=(const soap_run_bound&) = delete;

private:
    int64_t m_previous;
};

} // namespace zt_onvif
