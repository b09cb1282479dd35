/*
 * The simulated device's recorded media over the private protocol: remote
 * playback (121, key-frame mode 404), talk (141 to 145), downloads (131,
 * pictures 406) and device pictures (277), each on a socket of its own.
 *
 * How it works
 * - Playback sends the frames of the asked range from the channel's
 *   recording (zt_devsim/recordings.h) only while the client wants data
 *   (122/121 on, 122/122 off), then an end mark (unit kind 4); no frame in
 *   the range gives a no-data mark (kind 2). 123 and 405 reposition, 124
 *   changes the play mode (key frames with skips, backwards); a repositioning
 *   and a play-mode change before the first frame are acknowledged (kind 1).
 *   With DeviceConfig::playback_real_time the frames go out at the pace of
 *   their device times; end_playbacks() ends every running playback at once.
 * - Talk answers the open (busy: result 20 while the channel talks), keeps
 *   the client's audio and, in full duplex, old and analogue mode, sends a
 *   1 kHz A-law tone; in half duplex it sends a keep-alive every second.
 * - A download sends the frames of each entry's range and an end mark
 *   (kind 3) after each entry, as fast as the socket takes them; pictures
 *   (406) send the stored pictures within each range. 277 sends one stored
 *   picture and an end mark. The same pictures are searched (111/104) and
 *   deleted (111/105) over the main connection (feature_pictures.cpp).
 *   Thumbnail requests (811, 812) answer each entry as set_thumbnails
 *   says, then send an end mark (kind 3).
 * - Units go as packs, or as V1 frames on AES-256-GCM connections.
 * - Every unit sent is recorded per session.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "zt_devsim/devsim.h"

namespace zt_devsim {

struct MediaFaults {
    uint16_t playback_result = 0; // non-zero: refuse every playback open
    // Playback opens of these channels refused with their code (50 no
    // authority, 322 busy with a playback of its own, 68 no bandwidth left).
    std::map<int, uint16_t> playback_channel_results;
    // Playback of these channels carries frames no decoder takes (valid
    // heads, bytes without a start code for pictures).
    std::set<int> undecodable_playback_channels;
    uint16_t download_result = 0;
    // Download: once a transfer was dropped (drop_after_frames), the
    // device refuses its reopening with this code: a failure mid-file.
    uint16_t download_result_after_drop = 0;
    uint16_t picture_result = 0;  // refuse the first picture_refusals picture requests (0: all)
    int picture_refusals = 0;
    uint16_t talk_result = 0;
    int drop_after_frames = 0;    // playback and download: close after this many frames (once)
    bool drop_every_time = false; // ... in every session, not once
    int stall_after_frames = 0;   // playback and download: send nothing more after this many frames, socket kept (once)
    bool stall_every_time = false; // ... in every session, not once
    int pause_mid_frame_after_frames = 0; // playback: after this many frames the next one stops halfway (once) ...
    int pause_mid_frame_ms = 0;           // ... for this long, then the rest follows
    int frames_after_hold = 0;    // playback: frames still sent after each hold (on their way already)
    // Playback and download: after this many frames the next unit begins
    // with trickle_bytes bytes sent one at a time, trickle_ms apart (once):
    // a slow link whose bytes keep coming.
    int trickle_after_frames = 0;
    int trickle_bytes = 0;
    int trickle_ms = 0;
    // Download: after the frames no end mark ever comes; the device keeps
    // the socket alive with an acknowledgement mark every second until the
    // client leaves (a transfer that never ends, yet never goes quiet).
    bool download_never_ends = false;
    bool talk_encrypt_frames = false; // the talk reply asks for encrypted V1 audio
    uint16_t thumbnail_result = 0; // refuse the first thumbnail_refusals thumbnail requests (0: all)
    int thumbnail_refusals = 0;
};

/* The answer to one entry of a thumbnail request (811 playback, 812
 * channels): the picture information, then the picture as one frame. */
struct ThumbnailAnswer {
    bool picture = true;         // the information announces a picture
    uint8_t kind = 1;            // picture kind in the information (playback 1 JPEG, 2 PNG; channels 2 PNG)
    Bytes data;                  // the picture file's bytes
    uint32_t info_length = 0;    // non-zero: the information cut to this length
    bool frame_first = false;    // the frame goes before its information
    bool length_mismatch = false; // the frame head announces one byte more than follows
    bool cut_before = false;     // closes the socket instead of answering this entry
    bool no_record_echo = false; // playback: the information leaves the record out (zeros from 16)
};

struct MediaSentUnit {
    char kind = 0;        // frame kind 'I', 'P', 'A'; 0 for a mark
    int mark = 0;         // the mark's unit kind (1 acknowledgement, 2 no data, 3 file end, 4 end)
    int32_t number = 0;
    uint64_t time_us = 0;
    uint32_t length = 0;  // payload bytes
    uint64_t digest = 0;  // payload_digest of the payload
};

struct MediaSession {
    int connection = 0;
    uint16_t open_type = 0;
    Bytes open_payload;
    uint16_t result = 0;
    int wire_mode = 0;
    bool v1 = false;
    std::vector<std::pair<uint16_t, uint16_t>> messages; // type, sub type received after the open
    std::vector<Bytes> message_payloads;
    std::vector<MediaSentUnit> sent;
    std::vector<Bytes> audio_received; // talk: frames (head and payload) the client sent
    int keepalives_received = 0;
    std::vector<std::chrono::steady_clock::time_point> keepalive_times; // when each arrived
    bool audio_was_encrypted = false;
    bool closed_by_fault = false;
    bool stalled_by_fault = false;
    bool paused_by_fault = false;
    bool trickled_by_fault = false; // a unit of it came byte by byte (trickle_after_frames)
};

class MediaSessions {
public:
    MediaSessions();
    ~MediaSessions();
    void set_faults(const MediaFaults& f);
    MediaFaults faults() const;
    // Pictures (JPEG files' bytes) of a channel with their device times.
    void set_pictures(int channel, std::vector<std::pair<uint64_t, Bytes>> pictures);
    std::vector<std::pair<uint64_t, Bytes>> pictures(int channel) const;
    // Deletes a channel's pictures within [from_us, to_us]; how many went.
    size_t remove_pictures(int channel, uint64_t from_us, uint64_t to_us);
    // Answers of the thumbnail requests, by entry index (repeated when the
    // request has more entries); an end mark follows the last entry.
    void set_thumbnails(std::vector<ThumbnailAnswer> answers);
    // In the order their opens were read. Each socket is read on a thread of
    // its own, so this can differ from the order of `connection` (the order
    // the device accepted the sockets in, which is the client's).
    std::vector<MediaSession> sessions() const;
    // The device ends every open talk (its own menu took the line): the
    // talk sockets close. Returns how many talks it ended.
    int close_talks();
    // Every running playback reaches the end of its file now: it sends its
    // end mark (kind 4) and nothing more.
    void end_playbacks();
    bool wait(const std::function<bool(const std::vector<MediaSession>&)>& ready,
              std::chrono::milliseconds timeout) const;

    struct Impl;
    Impl& impl() { return *d_; }

private:
    std::unique_ptr<Impl> d_;
};

} // namespace zt_devsim
