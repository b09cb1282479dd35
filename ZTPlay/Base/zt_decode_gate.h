// At most as many pictures decode at once as the process has cores. Every
// live stream decodes on a thread of its own; when the frames of many
// streams come together, as many threads would be runnable at once, and
// every other thread of the program (the user interface first) would wait
// behind all of them for a core. Past the limit a decoder waits its turn,
// first come first served, and the turn is handed straight to it.
#pragma once

#include <cstddef>

namespace zt_decode_gate {

void enter();
void leave();

struct Pass {
    Pass() { enter(); }
    ~Pass() { leave(); }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
};

// The cores this process may run on when the gate was first used (at least 1).
size_t limit();

// Tests: another limit (0: back to the cores), and the passes inside and waiting now.
void set_limit_for_test(size_t n);
size_t inside_for_test();
size_t waiting_for_test();

} // namespace zt_decode_gate
