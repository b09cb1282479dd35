// The logged-in private-protocol session of a connection on a reactor.
#pragma once
#include "conn/dev_connection.h"
#include "HttpAPI/Net/src/zt_time_scale.h"

#include <cstdint>
#include <vector>

// The logged-in session on a reactor: reads whole messages from the main
// socket as they come, hands each on, and sends the heartbeat. Everything
// here runs on the reactor's thread.
struct DevConnection::MainLink final : ztnet::ReactorWatch {
    explicit MainLink(DevConnection* conn) : c(conn), hold(conn) {}

    DevConnection* c;
    // The session holds the task until it is freed; its end's hand-over
    // holds it on.
    TaskHold hold;
    ztnet::Reactor* reactor = nullptr;
    int fd = -1;
    uint64_t watch = 0;
    uint64_t timer = 0, timer_due = 0;
    std::vector<uint8_t> pending; // bytes of messages not yet whole
    uint64_t partial_since = 0;   // when the unfinished message began (0: none)
    uint64_t last_hb = 0;
    int unanswered = 0;
    bool ended = false;
    const uint64_t period = uint64_t(zt::scaled_ms(5000));
    // Each message whole within the receive time-out: a device that
    // trickles its bytes loses the session instead of holding it.
    const uint64_t recv_limit = uint64_t(zt::scaled_ms(15000));

    void Begin();
    void on_readable() override;
    void OnTimer();
    bool Parse();
    void Arm();
    void End();
};

