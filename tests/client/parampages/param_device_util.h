// A device of the simulator with its parameter record store, logged in
// through the device object.
#pragma once

#include "deviceiteminfo.h"
#include "inprocess_test.h"

#include "ZTNet.h"
#include "ZTPlay.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/param_records.h"

#include <gtest/gtest.h>


#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

void startSdks()
{
    static const bool started = [] {
        ZTNetInit();
        ZTPlayInitPlayLib(4, 0, nullptr);
        return true;
    }();
    (void)started;
}

struct Online {
    std::unique_ptr<zt_devsim::Device> dev;
    std::unique_ptr<DeviceIteminfo> d;
    // `reply` changes the login reply further (offset, byte), then `overlay`.
    explicit Online(int analog = 0, std::vector<std::pair<size_t, uint8_t>> reply = {}, int channels = 4,
                    std::function<void(zt_devsim::Bytes&)> overlay = {})
    {
        startSdks();
        zt_devsim::DeviceConfig cfg;
        cfg.name = "params";
        cfg.channels = channels;
        // Four alarm outputs in the login reply ("AlarmOutNum").
        cfg.info_overlay = [analog, reply, overlay](zt_devsim::Bytes& block) {
            if (block.size() > 169)
                block[169] = 4;
            // A hybrid recorder: its first channels analog ("AnalogChNum").
            if (analog && block.size() > 245)
                block[245] = uint8_t(analog);
            for (const auto& b : reply)
                if (b.first < block.size())
                    block[b.first] = b.second;
            if (overlay)
                overlay(block);
        };
        dev = std::make_unique<zt_devsim::Device>(cfg);
        dev->features().records().enable(true);
        d = std::make_unique<DeviceIteminfo>(true, nullptr);
        d->m_ID = 1;
        d->m_Name = QStringLiteral("params");
        d->m_Address = QStringLiteral("127.0.0.1");
        d->m_Port = dev->port();
        d->m_WebPort = dev->port();
        d->m_User = QString::fromStdString(cfg.user);
        d->m_Password = QString::fromStdString(cfg.password);
        d->m_EnableHttpCheck = false; // the private protocol, which carries the parameter records
        d->login(false, false, QString());
        EXPECT_TRUE(clienttest::waitFor([&] { return d->m_LoginStatus == DevLogin_Online; }, 60000)) << d->m_LoginStatus;
    }
    ~Online()
    {
        d->logout();
        d.reset();
    }
    zt_devsim::ParamRecords& store() { return dev->features().records(); }
};

} // namespace
