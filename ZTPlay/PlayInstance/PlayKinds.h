// What makes each kind of play instance, one named record per kind: the
// kinds' constructors apply their row and nothing else.
#pragma once

// How a kind built on the net-stream machinery queues, paces and reports.
struct StreamPolicy {
    int max_frames;             // frames queued before input is refused
    bool real_time;             // paced by arrival, not by the pictures' times
    bool decode_without_output; // decodes to callbacks with no view
    bool send_drain_message;    // tells the application when the queue ran dry
    bool net_statistics;        // frame rate and bit rate of what arrives
    bool cushion_catch_up;      // plays faster to shrink a grown queue
    bool speed_factors;         // the play modes scale the pace
    bool home_worker;           // decodes and renders on a pool worker of its own
    int pictures_ahead;         // decoded pictures kept ahead of the shown one, at most
};

struct PlayKindPolicy {
    int kind;                   // ZTPLAY_KIND_...
    const char* name;
    bool stream;                // built on the net-stream machinery: `streams` applies
    StreamPolicy streams;
};

// The row of a kind; the net-stream row for a kind not in the table.
const PlayKindPolicy& play_kind_policy(int kind);
