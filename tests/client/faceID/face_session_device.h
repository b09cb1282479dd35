// A recorder of the loaded device list logged in over its own protocol
// (the recording backend) with face operations and face alarms, whose
// second login opened its face session: face requests to it go out as the
// backend's "zt_send_human_face_param" calls.
#pragma once

#include "deviceiteminfo.h"
#include "loaded_devices.h"
#include "recording_backend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace facetest {

namespace rb = recording_backend;

struct SessionDevice {
    std::unique_ptr<devicetest::Loaded> l;
    DeviceIteminfo* d = nullptr;
    bool ok = false;
    SessionDevice()
    {
        l = std::make_unique<devicetest::Loaded>(1);
        if (!l->ok)
            return;
        // A recorder with face operations and face alarms (bits 7 and 6).
        rb::onCall("zt_get_login_rsp", [](const rb::Call& c, void*) {
            static const char rsp[] = R"({"ChannelNum":4,"AnalogChNum":4,"ControlBitArray":[192]})";
            if (int(c.raw.at(2)) > int(sizeof rsp))
                std::memcpy(reinterpret_cast<char*>(c.raw.at(1)), rsp, sizeof rsp);
        });
        d = l->device(1);
        // The first login after loading stores the channels; the next one
        // asks for the device's information and opens the face session.
        ok = devicetest::fire(d, R"({"status":"success","info":{}})") &&
             devicetest::fire(d, R"({"status":"success","info":{}})");
        EXPECT_TRUE(ok);
        EXPECT_TRUE(d->m_SupportFaceOP);
        EXPECT_NE(d->m_pFaceParamSession, nullptr);
        ok = ok && d->m_pFaceParamSession;
    }
};

} // namespace facetest
