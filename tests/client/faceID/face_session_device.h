// A recorder of the loaded device list logged in over its own protocol
// (the recording backend) with face operations and face alarms, whose
// second login opened its face session: face requests to it go out as the
// backend's "zt_send_human_face_param" calls.
#pragma once

#include "deviceiteminfo.h"
#include "loaded_devices.h"
#include "recording_backend.h"
#include "ztdevevents.h"

#include "zt_devsim/face_library.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace facetest {

namespace rb = recording_backend;

struct SessionDevice {
    std::unique_ptr<devicetest::Loaded> l;
    DeviceIteminfo* d = nullptr;
    bool ok = false;
    // beforeLogins sets the backend's hooks for the logins (the registry
    // clears them when it is made).
    explicit SessionDevice(const std::function<void()>& beforeLogins = {})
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
        if (beforeLogins)
            beforeLogins();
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

// The session's wire to a simulated recorder: every face request the
// backend sent is answered by the simulator's face API and the answer posted
// to the device, as the SDK's callback does (the pages wait in nested
// loops). `route` may hold answers back: given the request and its answer it
// returns the answers to deliver now, in order. Call rb::reset() first.
class SessionLink
{
public:
    using Route = std::function<std::vector<std::string>(const std::string& request, const std::string& answer)>;
    SessionLink(DeviceIteminfo* d, zt_devsim::FaceApi& api, Route route = {})
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, d, &api, route] {
            const auto sent = rb::calls("zt_send_human_face_param");
            for (; m_answered < sent.size(); ++m_answered) {
                const std::string request = sent.at(m_answered).args.at(1);
                const std::string text = zt_devsim::face_session_answer(api, "session-nvr", request);
                for (const std::string& t : route ? route(request, text) : std::vector<std::string>{text})
                    if (!t.empty())
                        QCoreApplication::postEvent(d, new QDevDataEvent(DevEvent_FaceParam, t.c_str(), int(t.size()), d));
            }
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
    size_t m_answered = 0;
};

} // namespace facetest
