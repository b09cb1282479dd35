// Downloads of the maker's backend against the simulator: a segment named by
// the index of a day search, by file and by time, on both roads, read back
// with ffprobe; faults mid-file reported as failures.
#include "ztbackend_record_util.h"

#include "zt_command.h"
#include "zt_devsim/media_sessions.h"
#include "zt_test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>

using namespace std::chrono_literals;
using namespace zttest;

namespace {

std::string out_dir()
{
    const std::string d = zt_test::short_temp_dir() + "/download";
    std::filesystem::create_directories(d);
    return d;
}

// codec name, packet count and duration of a file's video stream.
struct Probe {
    std::string codec;
    int packets = -1;
    double duration = 0;
};

Probe probe(const std::string& path)
{
    Probe p;
    const std::string out = zt_test::command_output(
        "ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=codec_name,nb_read_packets "
        "-show_entries format=duration -of default=nw=1 '" + path + "' 2>/dev/null");
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string k = line.substr(0, eq), v = line.substr(eq + 1);
        if (k == "codec_name")
            p.codec = v;
        else if (k == "nb_read_packets")
            p.packets = std::atoi(v.c_str());
        else if (k == "duration")
            p.duration = std::atof(v.c_str());
    }
    return p;
}

bool is_end(const Json::Value& v)
{
    const std::string s = v["status"].asString();
    return s == "download ok" || s == "download close" || s == "no file" || s == "unknown error" ||
           s == "storage record file err" || s == "download broken off";
}

zt_devsim::DeviceConfig h264()
{
    zt_devsim::DeviceConfig c;
    c.media = zt_devsim::MediaKind::H264;
    return c;
}

} // namespace

class ZtBackendDownload : public ::testing::TestWithParam<const char*> {};

TEST_P(ZtBackendDownload, ByFileAndByTimeGiveFilesOfTheSegment)
{
    RecordDevice d(GetParam(), h264());
    d.dev->recordings().make_segments(0, {{us_of("2026-03-05 10:00:00"), 100, 1}, {us_of("2026-03-05 12:00:00"), 75, 2}});
    ASSERT_TRUE(d.login());
    const auto list = d.day(0, "2026-03-05");
    ASSERT_EQ(list.size(), 2u);
    const auto files = d.dev->recordings().files(0);
    const std::string dir = out_dir();
    const struct {
        const char* name;
        bool by_time;
        size_t entry;
        const char* span; // by time
        int packets;      // -1: any
        bool bare = false; // by time without a search result's index, as alarm downloads ask
    } table[] = {
        {"file1.mp4", false, 1, nullptr, int(files[1].count)},
        {"file0.mp4", false, 0, nullptr, int(files[0].count)},
        {"time0.mp4", true, 0, R"("begin time": "2026-03-05 10:00:00", "end time": "2026-03-05 10:00:03")", -1},
        {"bare0.mp4", true, 0,
         R"("begin time": "2026-03-05 10:00:00", "end time": "2026-03-05 10:00:03", "streamtype": 0, "type": -1)", -1,
         true},
    };
    for (const auto& c : table) {
        const std::string path = dir + "/" + c.name;
        std::filesystem::remove(path);
        std::string req = R"({"channel": 0, )";
        if (!c.bare)
            req += R"("index": )" + list[c.entry]["index"].asString() + ", ";
        req += R"("file name": ")" + path + "\"";
        if (c.span)
            req += std::string(", ") + c.span;
        req += "}";
        Answer a;
        void* h = c.by_time ? qt_start_download_by_time(VendorType_ZT, d.device, req.c_str(), &Answer::on_text, &a)
                            : qt_start_download_by_file(VendorType_ZT, d.device, req.c_str(), &Answer::on_text, &a);
        ASSERT_NE(h, nullptr) << req;
        ASSERT_TRUE(a.wait_for([&] {
            for (const auto& r : a.raw)
                if (r && parse(*r)["status"].asString() == "download close")
                    return true;
            return false;
        }, 60s)) << req;
        const auto texts = a.all();
        // Progress, then (by file; and on the HTTP API's texts also by
        // time) "download ok", and "download close" last; no failure.
        std::vector<std::string> words;
        for (const auto& t : texts) {
            words.push_back(t["status"].asString());
            EXPECT_FALSE(is_end(t) && words.back() != "download ok" && words.back() != "download close")
                << zttest::compact(t);
            // The numeric statuses carry a percent; on the HTTP API only the
            // stream protocol's own texts arrive.
            if (words.back() == "download ok" || words.back() == "download close") {
                EXPECT_EQ(t.isMember("percent"), !d.http) << zttest::compact(t);
            }
        }
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.back(), "download close") << c.name;
        const bool ok_expected = !c.by_time || d.http;
        EXPECT_EQ(std::count(words.begin(), words.end(), "download ok"), ok_expected ? 1 : 0) << c.name;
        if (ok_expected) {
            EXPECT_EQ(words[words.size() - 2], "download ok") << c.name;
        }
        EXPECT_EQ(qt_stop_download(VendorType_ZT, h), 0);
        const Probe p = probe(path);
        EXPECT_EQ(p.codec, "h264") << path;
        if (c.packets >= 0) {
            EXPECT_EQ(p.packets, c.packets) << path;
            const double expect = double(files[c.entry].end_us - files[c.entry].begin_us) / 1e6;
            EXPECT_NEAR(p.duration, expect, 0.2) << path;
        } else {
            EXPECT_GT(p.packets, 0) << path;
            EXPECT_LE(p.duration, double(files[c.entry].end_us - files[c.entry].begin_us) / 1e6 + 0.2) << path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, ZtBackendDownload, ::testing::Values("private", "http"));

TEST(ZtBackendDownloadRefusals, RequestsThatNameNoStoredSegment)
{
    RecordDevice d("private");
    d.dev->recordings().make_segments(3, {{us_of("2026-03-05 10:00:00"), 25, 1}});
    ASSERT_TRUE(d.login());
    const std::string dir = out_dir();
    // Before any search nothing is stored.
    Answer early;
    EXPECT_EQ(qt_start_download_by_file(VendorType_ZT, d.device,
                                        (R"({"channel": 3, "index": 1, "file name": ")" + dir + R"(/x.mp4"})").c_str(),
                                        &Answer::on_text, &early), nullptr);
    const auto list = d.day(3, "2026-03-05");
    ASSERT_EQ(list.size(), 1u);
    const std::string idx = list[0]["index"].asString();
    const std::string file = R"(, "file name": ")" + dir + R"(/y.mp4")";
    const std::string table[] = {
        "not json",
        R"({"index": )" + idx + file + "}",                           // no channel
        R"({"channel": 256, "index": )" + idx + file + "}",           // no cache past 255
        R"({"channel": 2, "index": )" + idx + file + "}",             // another channel's index
        R"({"channel": 3, "index": )" + std::to_string(list[0]["index"].asUInt() + 1) + file + "}",
        R"({"channel": 3, "index": )" + idx + R"(, "file name": ""})", // no target
        R"({"channel": 3, "index": )" + idx + "}",
    };
    // By time without an index: the span must parse and run forwards.
    const std::string bare[] = {
        R"({"channel": 3)" + file + "}",
        R"({"channel": 3, "begin time": "2026-03-05 10:00:05", "end time": "2026-03-05 10:00:01")" + file + "}",
        R"({"channel": 3, "begin time": "soon", "end time": "2026-03-05 10:00:01")" + file + "}",
        R"({"channel": 300, "begin time": "2026-03-05 10:00:00", "end time": "2026-03-05 10:00:01")" + file + "}",
        R"({"channel": 3, "begin time": "2026-03-05 10:00:00", "end time": "2026-03-05 10:00:01"})",
    };
    for (const auto& r : bare) {
        Answer a;
        EXPECT_EQ(qt_start_download_by_time(VendorType_ZT, d.device, r.c_str(), &Answer::on_text, &a), nullptr) << r;
    }
    for (const auto& r : table) {
        Answer a;
        EXPECT_EQ(qt_start_download_by_file(VendorType_ZT, d.device, r.c_str(), &Answer::on_text, &a), nullptr) << r;
        EXPECT_EQ(qt_start_download_by_time(VendorType_ZT, d.device, r.c_str(), &Answer::on_text, &a), nullptr) << r;
    }
    // A name longer than the SDK's field for it is refused whole, never cut
    // to another file's name: below 256 bytes by time, 512 by file.
    const std::string sub = dir + "/" + std::string(200, 's');
    std::filesystem::create_directories(sub);
    for (const size_t length : {size_t(300), size_t(600)}) {
        SCOPED_TRACE(length);
        const std::string name = sub + "/" + std::string(length - sub.size() - 5, 'n') + ".mp4";
        ASSERT_EQ(name.size(), length);
        const std::string by_file = R"({"channel": 3, "index": )" + idx + R"(, "file name": ")" + name + R"("})";
        const std::string by_time =
            R"({"channel": 3, "begin time": "2026-03-05 10:00:00", "end time": "2026-03-05 10:00:01", "file name": ")" +
            name + R"("})";
        Answer a;
        EXPECT_EQ(qt_start_download_by_time(VendorType_ZT, d.device, by_time.c_str(), &Answer::on_text, &a), nullptr);
        void* h = qt_start_download_by_file(VendorType_ZT, d.device, by_file.c_str(), &Answer::on_text, &a);
        EXPECT_EQ(h != nullptr, length < 512);
        if (h) {
            EXPECT_EQ(qt_stop_download(VendorType_ZT, h), 0);
        }
    }
    // After logout the stored list is gone.
    qt_device_logout(VendorType_ZT, d.device);
    Answer late;
    EXPECT_EQ(qt_start_download_by_file(VendorType_ZT, d.device, (R"({"channel": 3, "index": )" + idx + file + "}").c_str(),
                                        &Answer::on_text, &late), nullptr);
}

// A device that stops sending, or drops the connection, mid-file: the
// client hears a failure, never "download ok".
TEST(ZtBackendDownloadFaults, StallAndDropAreFailures)
{
    const struct { const char* name; zt_devsim::MediaFaults faults; } table[] = {
        {"drop", [] { zt_devsim::MediaFaults f; f.drop_after_frames = 20; f.drop_every_time = true; return f; }()},
        {"stall", [] { zt_devsim::MediaFaults f; f.stall_after_frames = 20; f.stall_every_time = true; return f; }()},
    };
    for (const auto& c : table) {
        RecordDevice d("private", h264());
        d.dev->recordings().make_segments(0, {{us_of("2026-03-05 10:00:00"), 100, 1}});
        ASSERT_TRUE(d.login());
        const auto list = d.day(0, "2026-03-05");
        ASSERT_EQ(list.size(), 1u);
        d.dev->media_sessions().set_faults(c.faults);
        const std::string path = out_dir() + "/" + c.name + ".mp4";
        Answer a;
        void* h = qt_start_download_by_file(
            VendorType_ZT, d.device,
            (R"({"channel": 0, "index": )" + list[0]["index"].asString() + R"(, "file name": ")" + path + R"("})").c_str(),
            &Answer::on_text, &a);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(a.wait_for([&] {
            for (const auto& r : a.raw)
                if (r && is_end(parse(*r)))
                    return true;
            return false;
        }, 120s)) << c.name;
        std::string first_end;
        for (const auto& t : a.all())
            if (is_end(t) && first_end.empty())
                first_end = t["status"].asString();
        EXPECT_NE(first_end, "download ok") << c.name;
        for (const auto& t : a.all())
            EXPECT_NE(t["status"].asString(), "download ok") << c.name;
        EXPECT_EQ(qt_stop_download(VendorType_ZT, h), 0);
    }
}
