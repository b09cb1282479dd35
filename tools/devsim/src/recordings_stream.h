// The device side of playback, download and talk streams: what a stream
// connection hands to the recordings to answer an open request.
#pragma once
#include "zt_devsim/recordings.h"

#include <json/json.h>

#include <atomic>
#include <functional>

namespace zt_devsim {

struct StreamIo {
    int connection = 0;
    bool clear = false; // the client spoke version "v1": nothing encrypted
    // A message of the given type with this body; false once the connection is gone.
    std::function<bool(int type, const Json::Value& body)> reply;
    // A media message (type 8) carrying a frame.
    std::function<bool(const Bytes& frame)> media;
    // Blocks until the client asks for the next batch (type 5); false when
    // the connection ends first.
    std::function<bool()> wait_more;
    // Runs the stream on the connection's media thread.
    std::function<void(std::function<void()>)> spawn;
    // Closes the connection.
    std::function<void()> close;
    const std::atomic<bool>* stop = nullptr;
};


// True when the recordings answered the open request (types 2, 3, 11);
// result is what the connection would answer on its own (its faults, wrong
// ids).
bool serve_recorded_open(Recordings& r, StreamIo io, int type, const Json::Value& body, int result);
// Audio a talk client sent on a connection.
void recorded_talk_audio(Recordings& r, int connection, const Bytes& audio);

} // namespace zt_devsim
