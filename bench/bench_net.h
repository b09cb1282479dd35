// A benchmark's connection to the device simulator on loopback, with its
// default account.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "ZTNet.h"

// Connects and then waits for the login by polling a flag that the status callback sets. The
// callback reaches the object through the pointer given as user_data, so a Conn must stay at its
// address while callbacks can still arrive.
struct Conn {
    void* handle = nullptr;
    std::atomic<bool> logged_in{false};
    static void on_status(uint32_t id, void*, void* user)
    {
        if (id == ZTNetMsgLoginSuccess)
            static_cast<Conn*>(user)->logged_in = true;
    }
    bool start(uint16_t port)
    {
        ZTNetConnectionParam p;
        std::memset(&p, 0, sizeof p);
        p.address = "127.0.0.1";
        p.port = port;
        p.user = "admin";
        p.password = "123456";
        p.auto_reconnect = 1;
        p.user_data = this;
        p.status_callback = &Conn::on_status;
        handle = ZTNetConnectionStartV1(&p);
        // At most 300 waits of 100 ms, about 30 s.
        for (int i = 0; i < 300 && !logged_in; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return logged_in;
    }
};
