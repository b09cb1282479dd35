// Process-wide counts of where the video frames of the stream play family
// went, for the benchmarks: they read two snapshots and take the difference,
// so a lost frame is found at the step that lost it.
#pragma once

#include <cstdint>

namespace zt_play_counters {

struct Counts {
    uint64_t taken = 0;            // video frames handed to InputNetFrame
    uint64_t gap_dropped = 0;      // 'P' frames after a missing frame, until the next key frame
    uint64_t refused = 0;          // not queued: a resource shortage in force, or malformed
    uint64_t overflow_dropped = 0; // removed by a full input queue (whole groups)
    uint64_t cleared = 0;          // freed by a clear, a stop or a tidy before decoding
    uint64_t decode_failed = 0;    // no picture: refused by the decoder, its copy failed, or a shortage (decode-only frames excluded)
    uint64_t decoded = 0;          // pictures queued for rendering
    uint64_t discarded = 0;        // decoded pictures freed unshown (clearing, stop)
    uint64_t shown = 0;            // new pictures taken by a render pass and drawn
    uint64_t render_failed = 0;    // of those, the renderer reported a failure
    uint64_t hidden_skipped = 0;   // never decoded: queued while the view was hidden, before a newer key frame
};

Counts read();

enum Kind { kTaken, kGapDropped, kRefused, kOverflowDropped, kCleared, kDecodeFailed, kDecoded, kDiscarded, kShown,
            kRenderFailed, kHiddenSkipped, kKinds };
void add(Kind kind, uint64_t n = 1);

} // namespace zt_play_counters
