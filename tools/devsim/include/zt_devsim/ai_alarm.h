/*
 * The simulated device's AI alarm functions.
 *
 * - Alarm information frames: a stream open (message 71) of stream type 5
 *   is answered with open_result(); on success the frames set are sent on
 *   that socket as packs (40-byte frame head, the report head in its last
 *   8 bytes, then the payload), and the socket idles until the client
 *   leaves or cut_streams() closes it.
 * - Alarm parameters: message 282 opens a parameter socket (refused with
 *   param_open_result(), or 50 for an unknown session word); on it
 *   heartbeats are answered unless muted, every 283 text is kept as
 *   received, and push_param_text() sends 283 texts to the client.
 * - "/API/AI/processAlarm/Get" is a long poll: it takes the next queued
 *   answer, or after hold_ms answers {"data":{}} (nothing new).
 */
#pragma once

#include "zt_devsim/devsim.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zt_devsim {

struct AiFrame {
    char kind = 'I';
    std::array<uint8_t, 8> report_head{};
    Bytes payload;
};

struct AiHttpAnswer {
    int status = 200;
    std::string body;
};

class AiAlarm {
public:
    AiAlarm();
    ~AiAlarm();
    AiAlarm(const AiAlarm&) = delete;
    AiAlarm& operator=(const AiAlarm&) = delete;

    // Alarm information frames.
    void set_frames(std::vector<AiFrame> frames);
    // One frame (report type, version 4, the JSON text) to every socket
    // streaming alarm information now; how many took it.
    int push_report(uint8_t report_type, const std::string& json);
    void set_open_result(uint16_t ack);
    int frame_opens() const;   // opens answered with 0
    // Sockets streaming alarm information now (not closed); with
    // `ready_only`, those of them with fewer than two frames yet to send.
    int frame_sockets_open(bool ready_only = false) const;
    int frame_refusals() const;
    void cut_streams();

    // Alarm parameters.
    void set_param_open_result(uint16_t ack);
    void mute_param_heartbeats(bool mute);
    int param_opens() const; // opens answered with 0
    int param_refusals() const;
    std::vector<Bytes> param_texts() const;
    // When each heartbeat arrived on a parameter socket.
    std::vector<std::chrono::steady_clock::time_point> param_heartbeats() const;
    // Sends one 283 text to every open parameter socket; how many got it.
    int push_param_text(const Bytes& text);

    // HTTP long poll.
    void queue_http_answer(const AiHttpAnswer& a);
    // Queues an answer of a kind that holds the device's state now (its
    // counts): one still waiting whose body holds `kind` is replaced, so a
    // poll nobody makes keeps one, not a backlog.
    void queue_http_state(const std::string& kind, const AiHttpAnswer& a);
    void set_http_hold_ms(int ms);
    // Polls the device holds now, waiting for something to answer them with.
    int http_polls_held() const;
    // Polls that have come in, answered or not.
    int http_polls_asked() const;
    // Answers queued that no poll has taken yet.
    int http_answers_waiting() const;

    bool wait(const std::function<bool()>& ready, std::chrono::milliseconds timeout) const;

    struct Impl;
    Impl& impl() { return *d_; }

private:
    std::unique_ptr<Impl> d_;
};

} // namespace zt_devsim
