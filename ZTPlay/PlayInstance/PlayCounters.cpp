/*
 * Keeps one relaxed atomic counter per kind, which add() raises from any thread and read() copies
 * into a plain struct.
 */
#include "PlayCounters.h"

#include <atomic>

namespace zt_play_counters {
namespace {
std::atomic<uint64_t> g_counts[kKinds];
}

void add(Kind kind, uint64_t n)
{
    g_counts[kind].fetch_add(n, std::memory_order_relaxed);
}

// Each counter is loaded on its own, so a snapshot taken while frames flow can mix slightly
// different moments.
Counts read()
{
    auto at = [](Kind k) { return g_counts[k].load(std::memory_order_relaxed); };
    Counts c;
    c.taken = at(kTaken);
    c.gap_dropped = at(kGapDropped);
    c.refused = at(kRefused);
    c.overflow_dropped = at(kOverflowDropped);
    c.cleared = at(kCleared);
    c.decode_failed = at(kDecodeFailed);
    c.decoded = at(kDecoded);
    c.discarded = at(kDiscarded);
    c.shown = at(kShown);
    c.render_failed = at(kRenderFailed);
    c.hidden_skipped = at(kHiddenSkipped);
    return c;
}

} // namespace zt_play_counters
