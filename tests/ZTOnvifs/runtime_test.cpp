// The C interface with null and unknown handles, the zone text, and the
// runtime pieces (event, RTSP event loop).
#include "ZTOnvif.h"
#include "comm/hl/hl.h"
#include "comm/onvif_util.h"
#include "rtsp/StreamEvent.h"
#include "rtsp/onvifStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class Runtime : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ZTOnvifInit(); }
    static void TearDownTestSuite() { ZTOnvifRelease(); }
};

TEST_F(Runtime, EveryExportRefusesNullAndUnknownHandles)
{
    int dummy = 0;
    for (void* h : {static_cast<void*>(nullptr), static_cast<void*>(&dummy)}) {
        SCOPED_TRACE(h ? "unknown" : "null");
        ZTNetPreviewParam preview{};
        PTZControlReq ptz{};
        ZTNetQueryParamParam q{};
        ZTNetQueryParamParamEx qx{};
        ZTNetSetParamParam s{};
        ZTNetRemoteTestParam rt{};
        rt.type = 303;
        ZTNetDevCaptureParam cap{};
        ONVIF_PAGE_S pages;
        std::memset(&pages, 0x5A, sizeof pages);
        Onvif_ser_s ser;
        std::memset(&ser, 0x5A, sizeof ser);
        unsigned char info[1232];
        std::memset(info, 0x5A, sizeof info);
        NVC_PTZ_Preset_s presets[2];
        EXPECT_EQ(ZTOnvifStartPreview(h, &preview), -1);
        ZTOnvifStopPreview(h, 1);
        EXPECT_EQ(ZTOnvifPTZControl(h, 1, &ptz), 0);
        EXPECT_EQ(ZTOnvifGetPresets(h, presets, 2), 0);
        EXPECT_EQ(ZTOnvifQueryParam(h, &q), 0);
        EXPECT_EQ(ZTOnvifQueryParamEx(h, &qx), 0);
        EXPECT_EQ(ZTOnvifSetParam(h, &s), 0);
        EXPECT_EQ(ZTOnvifRemoteTest(h, &rt), 0);
        EXPECT_EQ(ZTOnvifAsyncCapture(h, &cap), 0);
        EXPECT_EQ(ZTOnvifAlarmSubscribe(h, 1), 0);
        EXPECT_EQ(ZTOnvifGetDevPages(h, &pages), 0);
        EXPECT_EQ(ZTOnvifGetServices(h, &ser), 0);
        EXPECT_EQ(ZTOnvifGetDevInfo(h, info, sizeof info), 0);
        EXPECT_EQ(pages.sub_stream, 0x5A);
        EXPECT_EQ(ser.osd, 0x5A);
        EXPECT_EQ(info[166], 0x5A);
        void* handle = h;
        ZTOnvifConnectionStop(&handle);
        EXPECT_EQ(handle, nullptr);
        handle = h;
        ZTOnvifSearchDevStop(&handle);
        EXPECT_EQ(handle, nullptr);
    }
    ZTOnvifConnectionStop(nullptr);
    ZTOnvifSearchDevStop(nullptr);
    EXPECT_EQ(ZTOnvifConnectionStart(nullptr), nullptr);
    EXPECT_EQ(ZTOnvifSearchDevStart(nullptr), nullptr);
    ZTOnvifReconnect();
    EXPECT_EQ(ZTOnvifSetSeachTimeout(0, 5, 5), 1);
}

TEST_F(Runtime, RecordLayouts)
{
    EXPECT_EQ(sizeof(PTZControlReq), 44u);
    EXPECT_EQ(sizeof(SearchDevRsp), 448u);
    EXPECT_EQ(offsetof(SearchDevRsp, onvif_name), 320u);
    EXPECT_EQ(offsetof(SearchDevRsp, hardware), 352u);
    EXPECT_EQ(offsetof(SearchDevRsp, channels), 276u);
    EXPECT_EQ(offsetof(SearchDevRsp, is_hikvision), 444u);
    EXPECT_EQ(offsetof(ZTNetSearchDevParam, first_ip), 20u);
    EXPECT_EQ(sizeof(ZTNetSearchDevParam), 408u);
    EXPECT_EQ(sizeof(ZTNetDevCaptureParam), 288u);
    EXPECT_EQ(sizeof(NVC_PTZ_Preset_s), 140u);
    EXPECT_EQ(sizeof(ONVIF_PAGE_S), 6u);
}

TEST_F(Runtime, LocalTimeZoneText)
{
    struct Case {
        const char* tz;
        const char* text; // nullptr: nothing written
    } cases[] = {
        {"CST-8", "+08:00"}, {"EST5", "-05:00"}, {"IST-5:30", "+05:30"}, {"NST3:30", "-03:30"}, {"UTC0", nullptr},
    };
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        setenv("TZ", c.tz, 1);
        tzset();
        char buf[8];
        std::strcpy(buf, "keep");
        EXPECT_EQ(ZTOnvifGetLocalTimeZone(buf), 0);
        EXPECT_STREQ(buf, c.text ? c.text : "keep");
    }
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(HlEvent, AutoAndManualReset)
{
    hl::event autoEv(false, false);
    autoEv.set();
    EXPECT_TRUE(autoEv.wait(0));
    EXPECT_FALSE(autoEv.wait(0));
    hl::event manual(true, false);
    manual.set();
    EXPECT_TRUE(manual.wait(0));
    EXPECT_TRUE(manual.wait(0));

    hl::event later(false, false);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(later.wait(50));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        later.set();
    });
    EXPECT_TRUE(later.wait(0xFFFFFFFFu));
    t.join();
}

TEST(HlThread, RunsOnAThreadOfItsOwnWithItsStack)
{
    std::atomic<bool> ran{false};
    hl::event done;
    hl::thread::run(
        [&] {
            ran = true;
            done.set();
        },
        1048576);
    EXPECT_TRUE(done.wait(5000));
    EXPECT_TRUE(ran.load());
    EXPECT_THROW(hl::thread::run([] {}, 1), std::system_error);
}

// A thread's own teardown (its thread-local objects, OpenSSL's per-thread
// state among them) runs after its function: waiting for the SDK's threads
// must wait for that too, or the process tears down under it.
struct SlowTeardown {
    std::atomic<bool>* done = nullptr;
    ~SlowTeardown()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (done)
            done->store(true);
    }
};

TEST(HlThread, WaitingForThreadsWaitsForTheirTeardown)
{
    std::atomic<bool> tornDown{false};
    hl::thread::run(
        [&] {
            thread_local SlowTeardown t;
            t.done = &tornDown;
        },
        1048576);
    ASSERT_TRUE(hl::thread::wait_all(10000));
    EXPECT_TRUE(tornDown.load());
    EXPECT_EQ(hl::thread::live(), 0);
}

TEST(LogWriter, LineFormat)
{
    std::string line = zt_onvif::format_log_line("abc");
    ASSERT_EQ(line.size(), 22u + 3u + 1u);
    EXPECT_EQ(line[0], '[');
    EXPECT_EQ(line.substr(20, 2), "] ");
    EXPECT_EQ(line.back(), '\n');
    std::string big(10000, 'x');
    line = zt_onvif::format_log_line(big.c_str());
    EXPECT_EQ(line.size(), 8191u);
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(zt_onvif::format_log_line("done\n").find("\n\n"), std::string::npos);
}

class EventLoop : public Runtime {
protected:
    std::shared_ptr<StreamEvent> loop()
    {
        auto& l = onvifStream::s_eventStream;
        for (int i = 0; i < 500 && !(l && l->has_environment()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return l;
    }
};

TEST_F(EventLoop, IndicesOrderAndOneTimeJobs)
{
    auto l = loop();
    ASSERT_TRUE(l && l->has_environment());
    std::mutex m;
    std::vector<int> seen;
    std::atomic<int> runs{0};
    auto record = [&](int v) {
        return [&, v] {
            EXPECT_TRUE(l->in_loop_thread());
            std::lock_guard<std::mutex> lock(m);
            seen.push_back(v);
            ++runs;
        };
    };
    uint32_t a = l->regist_event(record(1));
    uint32_t b = l->regist_event(record(2));
    EXPECT_GT(a, 0u);
    EXPECT_EQ(b, a + 1);
    // Notifications from two threads, each thread's in its own order.
    std::thread t1([&] {
        for (int i = 0; i < 50; ++i)
            l->notify_event(a, false);
    });
    std::thread t2([&] {
        for (int i = 0; i < 50; ++i)
            l->notify_event(b, false);
    });
    t1.join();
    t2.join();
    // A one-time job notified twice runs once; its index is not reused.
    uint32_t once = l->regist_event(record(3));
    l->notify_event(once, true);
    l->notify_event(once, true);
    hl::event flush;
    uint32_t marker = l->regist_event([&] { flush.set(); });
    l->notify_event(marker, true);
    ASSERT_TRUE(flush.wait(5000));
    EXPECT_EQ(runs.load(), 101);
    int threes = 0;
    for (int v : seen)
        threes += v == 3;
    EXPECT_EQ(threes, 1);
    uint32_t next = l->regist_event([] {});
    EXPECT_GT(next, marker);
    l->remove_event(a);
    l->remove_event(b);
    l->remove_event(next);
    l->notify_event(a, false); // gone: ignored
}

TEST(EventLoopRelease, DropsRegisteredFunctionsUnrun)
{
    ZTOnvifInit();
    auto& l = onvifStream::s_eventStream;
    for (int i = 0; i < 500 && !(l && l->has_environment()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(l && l->has_environment());
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> weak = held;
    std::atomic<bool> ran{false};
    l->regist_event([held, &ran] { ran = true; });
    held.reset();
    ZTOnvifRelease();
    for (int i = 0; i < 500 && !weak.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(ran.load());
}

// Cameras serve their paths case-sensitively: the path keeps its case.
TEST(ServicePaths, RebuiltOnConfiguredAddressInTheDevicesCase)
{
    EXPECT_EQ(zt_onvif::service_url("192.168.1.9", 80, "http://10.0.0.9:8080/onvif/Media"),
              "http://192.168.1.9:80/onvif/Media");
    EXPECT_EQ(zt_onvif::service_url("1.2.3.4", 81, "HTTP://x/A/B?C"), "http://1.2.3.4:81/A/B?C");
    EXPECT_EQ(zt_onvif::service_path("ftp://x/y"), "");
    EXPECT_EQ(zt_onvif::service_path("http://x"), "");
}

} // namespace
