// The device side of the private protocol's media sockets: what a
// connection hands over once a playback, talk, download or picture request
// arrived on it. The handler owns the socket from then on.
#pragma once
#include "zt_devsim/media_sessions.h"
#include "zt_devsim/recordings.h"
#include "proto.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace zt_devsim {

struct PrivateLink {
    int connection = 0;
    int fd = -1;
    int mode = 0;        // 0 clear, 1 scrambled, 2 AES-128-OFB, 4 AES-256-GCM
    Bytes key, iv;
    std::atomic<uint32_t>* env_seq = nullptr;
    std::mutex* send_mu = nullptr;
    const std::atomic<bool>* stop = nullptr;
    bool v1_encrypted = true;
    bool real_time = false; // playback paced by the frames' device times
    std::string log_name;   // non-empty: playback opens and closes go to standard error under this name
    std::function<bool(uint32_t)> word_known;
    Recordings* recordings = nullptr;
    MediaSessions* sessions = nullptr;
};

// A media socket as the handlers of other files see it.
struct UnitLink {
    std::function<bool(int kind, const Bytes& data)> unit; // kind 0: a frame; others: a pack of that type with data
    std::function<void()> hold;                            // reads until the client leaves
    std::function<void()> close;
};
void serve_thumbnails(UnitLink& link, const MsgHead& open, const Bytes& payload,
                      const std::vector<ThumbnailAnswer>& answers); // media_thumbnails.cpp

// True for the message types that open a media socket.
bool is_private_media_open(uint16_t type);
// Serves the socket until it ends; `open` is the request as received.
void serve_private_media(PrivateLink link, const MsgHead& open, const Bytes& payload);

} // namespace zt_devsim
