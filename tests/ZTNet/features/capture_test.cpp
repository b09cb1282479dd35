// Snapshots against the simulator: over a side connection in every login
// mode, over the device HTTP API, and the asynchronous form.
#include "feature_fixture.h"
#include "zt_command.h"
#include "zt_test_env.h"

#include <json/json.h>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace feattest;

namespace {

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

// The process id keeps two runs of the test program apart, and the name keeps tests within one run
// apart: process 4711 and "keep.jpg" give "/tmp/zt_capture_4711_keep.jpg". Nothing is created
// here.
std::string temp_path(const std::string& name)
{
    const char* t = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the file would land in the root directory.
    return std::string(t && *t ? t : "/tmp") + "/zt_capture_" + std::to_string(::getpid()) + "_" + name;
}

ZTNetDevCaptureParam capture_of(uint32_t channel, const std::string& path)
{
    ZTNetDevCaptureParam p{};
    p.channel = channel;
    // The path is copied into the record's own array, so the record does not depend on the
    // string's lifetime. A path that does not fit is cut but still terminated.
    std::snprintf(p.path, sizeof p.path, "%s", path.c_str());
    p.option1 = 8;
    p.option2 = 0;
    return p;
}

// Needed beside read_all, which gives the same empty result for a missing file and an empty one.
bool exists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

class CaptureModes : public ::testing::TestWithParam<LoginMode> {};

// The picture equals the device's JPEG and ffprobe reads its size; the
// request carried the session word, channel and options.
TEST_P(CaptureModes, PrivatePictureIsTheDevicesJpeg)
{
    Logged d(GetParam());
    ASSERT_TRUE(d.up());
    // With an empty picture the comparison below would also pass for a file that was never
    // written.
    ASSERT_FALSE(d.f().picture().empty()) << "ffmpeg made no picture";
    const std::string path = temp_path(std::string("p_") + mode_name(GetParam()) + ".jpg");
    ::unlink(path.c_str());
    ZTNetDevCaptureParam p = capture_of(2, path);
    // Counted after the login, so that only the connection opened by the capture adds to it.
    const int before = d.dev->connections_accepted();
    ASSERT_EQ(ZTNetCapture(d.conn, &p), 1);
    EXPECT_EQ(d.dev->connections_accepted(), before + 1) << "a connection of its own";
    EXPECT_EQ(read_all(path), d.f().picture());
    const std::string size = zt_test::command_output("ffprobe -v error -select_streams v:0 -show_entries "
                                                     "stream=width,height -of csv=p=0 '" + path + "'");
    // Seven characters are compared because ffprobe ends its line with a newline. If it prints
    // nothing, substr gives an empty string and the check fails without throwing.
    EXPECT_EQ(size.substr(0, 7), "320,180");
    auto reqs = d.f().snapshots();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_FALSE(reqs[0].main);
    EXPECT_TRUE(reqs[0].word_known);
    EXPECT_EQ(reqs[0].length, 20u);
    EXPECT_EQ(reqs[0].channel, 2u);
    EXPECT_EQ(reqs[0].option1, 8u);
    ::unlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Modes, CaptureModes, ::testing::ValuesIn(kModes), [](const auto& i) {
    std::string n = mode_name(i.param);
    // gtest allows only letters, digits and underscores in these names, so "srp-ofb" becomes
    // "srpofb".
    n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
    return n;
});

// Failures write nothing and leave an existing file as it was.
TEST(Capture, FailuresLeaveTheFileAlone)
{
    Logged d(LoginMode::SrpGcm);
    ASSERT_TRUE(d.up());
    const std::string path = temp_path("keep.jpg");
    const Bytes old = {'o', 'l', 'd'};
    struct Case {
        const char* name;
        zt_devsim::PictureFault fault;
        uint16_t refuse;
    } cases[] = {
        {"zero length", zt_devsim::PictureFault::ZeroLength, 0},
        {"closed after the head", zt_devsim::PictureFault::CloseAfterHead, 0},
        {"huge length", zt_devsim::PictureFault::HugeLength, 0},
        {"refused", zt_devsim::PictureFault::None, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so damage done by one case cannot show up in the next.
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(old.data(), 1, old.size(), f);
        std::fclose(f);
        d.f().set_picture_fault(c.fault);
        // Must come before the refusal is scripted below, or it would remove that script again.
        d.f().clear_scripts();
        // Zero means no script. Only the last case sets it, and there the picture fault is None,
        // so the refusal alone causes the failure.
        if (c.refuse) {
            zt_devsim::Script s;
            s.ack = c.refuse;
            d.f().script(306, s);
        }
        ZTNetDevCaptureParam p = capture_of(0, path);
        EXPECT_EQ(ZTNetCapture(d.conn, &p), 0);
        EXPECT_EQ(read_all(path), old);
    }
    // A 24-byte picture head: the length is still its first word.
    d.f().clear_scripts();
    d.f().set_picture_fault(zt_devsim::PictureFault::Head24);
    ZTNetDevCaptureParam p = capture_of(0, path);
    EXPECT_EQ(ZTNetCapture(d.conn, &p), 1);
    // The file still held the three old bytes, so this also shows that a success replaces the
    // whole content after four failures on the same login.
    EXPECT_EQ(read_all(path), d.f().picture());
    ::unlink(path.c_str());
}

// Over the HTTP API: a GET of "/API/screenshots/Get" naming channel n as
// "CH(n+1)"; the decoded picture is the device's.
TEST(Capture, HttpPictureAndItsFailures)
{
    Logged d(LoginMode::Plain, zt_devsim::DeviceConfig(), true);
    ASSERT_TRUE(d.up());
    const std::string path = temp_path("http.jpg");
    ::unlink(path.c_str());
    ZTNetDevCaptureParam p = capture_of(0, path);
    ASSERT_EQ(ZTNetCapture(d.conn, &p), 1);
    EXPECT_EQ(read_all(path), d.f().picture());
    zt_devsim::HttpRequestRecord shot;
    // Other requests may be recorded too, so the loop filters by target and keeps the last match.
    for (const auto& r : d.dev->http_requests())
        if (r.target == "/API/screenshots/Get")
            shot = r;
    EXPECT_EQ(shot.method, "GET");
    EXPECT_TRUE(shot.session);
    Json::Value body;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> rd(b.newCharReader());
    ASSERT_TRUE(rd->parse(shot.body.data(), shot.body.data() + shot.body.size(), &body, nullptr)) << shot.body;
    EXPECT_EQ(body["version"].asString(), "1.0");
    EXPECT_EQ(body["data"]["channel"].asString(), "CH1");
    p.channel = 11;
    ASSERT_EQ(ZTNetCapture(d.conn, &p), 1);
    // The closing quote in the search text matters: without it "CH12" would also match a longer
    // number such as "CH123".
    EXPECT_NE(d.dev->http_requests().back().body.find("\"CH12\""), std::string::npos);

    // An empty "img_data", an empty answer, an answer that is no JSON: 0,
    // and the file stays as it was.
    const Bytes old = read_all(path);
    // The fourth reply is valid JSON with a non-empty "img_data", so it has to fail on the picture
    // text itself and not on parsing.
    for (const char* reply : {"{\"data\":{\"img_data\":\"\"}}", "", "not json", "{\"data\":{\"img_data\":\"=AAA\"}}"}) {
        SCOPED_TRACE(reply);
        zt_devsim::HttpFaults f;
        f.bodies["/API/screenshots/Get"] = reply;
        d.dev->set_http_faults(f);
        EXPECT_EQ(ZTNetCapture(d.conn, &p), 0);
        EXPECT_EQ(read_all(path), old);
    }
    ::unlink(path.c_str());
}

// The asynchronous form writes the same file; a refusal writes none; a
// stop while it waits for the login returns at once.
TEST(Capture, AsynchronousSnapshot)
{
    Logged d(LoginMode::SrpOfb);
    ASSERT_TRUE(d.up());
    const std::string path = temp_path("async.jpg");
    ::unlink(path.c_str());
    ZTNetDevCaptureParam p = capture_of(1, path);
    void* h = ZTNetAsyncCapture(d.conn, &p);
    ASSERT_NE(h, nullptr);
    // The file is written while the test goes on, so its size is polled; a partly written file is
    // still shorter than the picture.
    ASSERT_TRUE(d.dev->wait([&] { return read_all(path).size() == d.f().picture().size(); }, 10s));
    EXPECT_EQ(read_all(path), d.f().picture());
    ZTNetStopCapture(&h);
    EXPECT_EQ(h, nullptr);
    ::unlink(path.c_str());

    zt_devsim::Script refuse;
    refuse.ack = 9;
    d.f().script(306, refuse);
    h = ZTNetAsyncCapture(d.conn, &p);
    ASSERT_NE(h, nullptr);
    // Two, because the successful capture above already left one snapshot in the device's list.
    ASSERT_TRUE(d.dev->wait([&] { return d.f().snapshots().size() == 2; }, 10s));
    // The device has the request, but its refusal may still be under way; the pause gives a
    // wrongly written file time to appear.
    std::this_thread::sleep_for(200ms);
    ZTNetStopCapture(&h);
    EXPECT_FALSE(exists(path));

    zt_devsim::DeviceConfig cfg;
    // Logged signs in with "123456", so this device refuses it. The connection handle still
    // exists, only without a login.
    cfg.password = "other";
    Logged off(LoginMode::Plain, cfg);
    ASSERT_TRUE(off.status.wait(ZTNetMsgLoginPasswordError, 10s));
    h = ZTNetAsyncCapture(off.conn, &p);
    ASSERT_NE(h, nullptr);
    // Gives the capture time to enter its wait for the login, which the timed stop then has to
    // interrupt.
    std::this_thread::sleep_for(150ms);
    auto t0 = std::chrono::steady_clock::now();
    ZTNetStopCapture(&h);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(ZTNetCapture(off.conn, &p), 0);
    EXPECT_FALSE(exists(path));
}

} // namespace
