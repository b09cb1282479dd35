// At most as many pictures decode at once as the process has cores. Every
// live stream decodes on a thread of its own; when the frames of many
// streams come together, as many threads would be runnable at once, and
// every other thread of the program (the user interface first) would wait
// behind all of them for a core. Past the limit a decoder waits its turn,
// and the turn is handed straight to the waiting decoder whose stream has
// had the least decoding time (in arrival order among equals), as the
// kernel would share the cores: a light stream is not kept waiting behind
// every heavy stream's frames, and one that was idle gets no credit for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zt_decode_gate {

// One per decoder: its stream's decoding time.
struct Account {
    int64_t used_ns = 0;
};

void enter(Account& account);
void leave(Account& account, int64_t used_ns);

struct Pass {
    explicit Pass(Account& account);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

private:
    Account& m_account;
    int64_t m_startNs;
};

// The cores this process may run on when the gate was first used (at least 1).
size_t limit();

// Tests: another limit (0: back to the cores), and the passes inside and waiting now.
void set_limit_for_test(size_t n);
size_t inside_for_test();
size_t waiting_for_test();

} // namespace zt_decode_gate
