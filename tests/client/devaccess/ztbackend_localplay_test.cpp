// Local record files of the maker's backend: files the network SDK and the
// player wrote (private, AVI, MP4) opened for local playback, missing and
// truncated files refused, and a private file converted to one ffprobe reads.
#include "ztbackend_record_util.h"

#include "zt_command.h"
#include "zt_test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace std::chrono_literals;
using namespace zttest;

namespace {

// A directory that already exists is no error, so files of an earlier run may still be in it; a
// failure to create it throws.
std::string dir_of_test()
{
    const std::string d = zt_test::short_temp_dir() + "/localplay";
    std::filesystem::create_directories(d);
    return d;
}

// Downloads channel 0's only file of 2026-03-05 to each path.
bool download_all(RecordDevice& d, const std::vector<std::string>& paths)
{
    // The test records a single segment on that day. Any other number of files means the set-up
    // went wrong, and index 0 would not be known to be the right file.
    const auto list = d.day(0, "2026-03-05");
    if (list.size() != 1)
        return false;
    for (const auto& path : paths) {
        Answer a;
        // The request names channel, index and path and nothing else, so the file extension is all
        // that differs between the private, AVI and MP4 downloads.
        const std::string req = R"({"channel": 0, "index": )" + list[0]["index"].asString() + R"(, "file name": ")" + path + R"("})";
        void* h = qt_start_download_by_file(VendorType_ZT, d.device, req.c_str(), &Answer::on_text, &a);
        if (!h)
            return false;
        // Starting only returns a handle; the file is complete once "download close" arrives.
        // Entries without text are passed over.
        const bool ok = a.wait_for([&] {
            for (const auto& r : a.raw)
                if (r && parse(*r)["status"].asString() == "download close")
                    return true;
            return false;
        }, 60s);
        // Stopped before ok is looked at, so the handle is released after a timeout too, and
        // before the Answer it reports to goes out of scope.
        qt_stop_download(VendorType_ZT, h);
        if (!ok)
            return false;
    }
    return true;
}

// When ffprobe fails it prints nothing and atof makes 0 of that, which the length comparisons then
// report as a mismatch.
double duration_of(const std::string& path)
{
    return std::atof(zt_test::command_output("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path +
                                             "' 2>/dev/null").c_str());
}

} // namespace

// One recording is downloaded in three formats, and the later steps feed on those files: the
// playback table opens them, the truncated file is cut from the private one, and the conversion
// reads it again.
TEST(ZtBackendLocalFiles, OpenTableAndConversion)
{
    zt_devsim::DeviceConfig cfg;
    cfg.media = zt_devsim::MediaKind::H264;
    RecordDevice d("private", cfg);
    d.dev->recordings().make_segments(0, {{us_of("2026-03-05 10:00:00"), 75, 1}});
    ASSERT_TRUE(d.login());
    const std::string dir = dir_of_test();
    const std::string priv = dir + "/rec.dat", avi = dir + "/rec.avi", mp4 = dir + "/rec.mp4";
    ASSERT_TRUE(download_all(d, {priv, avi, mp4}));
    const auto file = d.dev->recordings().files(0).at(0);
    // The expected length comes from the device's own record of the file, in microseconds, and not
    // from one of the downloads being checked.
    const double seconds = double(file.end_us - file.begin_us) / 1e6;

    // A truncated private file: its head and a few bytes.
    const std::string cut = dir + "/cut.dat";
    {
        std::ifstream in(priv, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Unlike missing.dat this file exists, so the refusal has to come from its content. The
        // temporary stream closes at the end of the statement, which puts the 20 bytes on disk
        // before playback tries them.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 20);
    }
    const struct { std::string json; bool opens; } table[] = {
        {R"({"file name": ")" + priv + R"("})", true},
        {R"({"file name": ")" + avi + R"("})", true},
        {R"({"file name": ")" + mp4 + R"("})", true},
        {R"({"file name": "", "file list": [{"path": ")" + priv + R"(", "begin time": 0, "end time": 0}, {"path": ")" + mp4 + R"("}]})", true},
        {R"({"file name": ")" + dir + R"(/missing.dat"})", false},
        {R"({"file name": ")" + cut + R"("})", false},
        {R"({"file name": "", "file list": []})", false},
        {"not json", false},
    };
    for (const auto& c : table) {
        Answer a;
        _local_playback_param_ p;
        // Clears the fields this test does not set, so the backend sees zeros there and not
        // leftovers from the stack.
        std::memset(&p, 0, sizeof p);
        p.json = c.json.c_str();
        p.status_callback = &Answer::on_text;
        p.user = &a;
        void* h = qt_start_local_playback(VendorType_ZT, &p);
        EXPECT_EQ(h != nullptr, c.opens) << c.json;
        // A refused file gives no handle, so there is nothing to control or stop.
        if (!h)
            continue;
        // Shows that the speed is checked against what playback supports: 2 times is taken, 32
        // times is refused with -1 and the handle can still be stopped normally.
        EXPECT_EQ(qt_set_play_mode(VendorType_ZT, h, R"({"operation type": "2 times faster"})"), 0);
        EXPECT_EQ(qt_set_play_mode(VendorType_ZT, h, R"({"operation type": "32 times faster"})"), -1);
        EXPECT_EQ(qt_stop_playback(VendorType_ZT, h), 0) << c.json;
    }

    // Conversion of the private file: progress to 100, a file of the same length.
    const std::string converted = dir + "/converted.mp4";
    // Without this, output left by an earlier run could satisfy the length check. Removing a file
    // that does not exist is no error.
    std::filesystem::remove(converted);
    Answer conv;
    void* h = qt_start_convert_file(VendorType_ZT, (R"({"source file": ")" + priv + R"(", "target file": ")" + converted + R"("})").c_str(),
                                    &Answer::on_text, &conv);
    ASSERT_NE(h, nullptr);
    // The target is complete only at progress 100; stopping or measuring earlier could meet a
    // partial file.
    ASSERT_TRUE(conv.wait_for([&] {
        for (const auto& r : conv.raw)
            if (r && parse(*r)["progress"].asInt() == 100)
                return true;
        return false;
    }, 60s));
    EXPECT_EQ(qt_stop_convert_file(VendorType_ZT, h), 0);
    EXPECT_EQ(qt_stop_convert_file(VendorType_ZT, nullptr), -5);
    // The tolerance of 0.2 seconds leaves room for container rounding while still showing a lost
    // piece of the recording.
    EXPECT_NEAR(duration_of(converted), seconds, 0.2);
    EXPECT_NEAR(duration_of(mp4), seconds, 0.2);
    EXPECT_EQ(qt_start_convert_file(VendorType_ZT, "not json", &Answer::on_text, &conv), nullptr);
}
