// Playback thumbnails of the maker's backend against the simulator: one
// picture per record, found by the session's own day search or named by the
// indexes of an earlier one, each file read back by ffprobe; the device's
// delete replies; local thumbnails of a record file the player wrote.
#include "ztbackend_record_util.h"

#include "zt_command.h"
#include "zt_devsim/media_sessions.h"
#include "zt_sdk_wrapper.h"
#include "zt_thumbnails.h"
#include "zt_test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

using namespace std::chrono_literals;
using namespace zttest;

namespace {

// Gives a path of the test's own under the short temp directory and clears what an earlier run
// left there, so a picture found in it later was written by this run. Nothing exists at the path
// on return, so a caller that needs the directory at once has to create it.
std::string out_dir(const std::string& name)
{
    const std::string d = zt_test::short_temp_dir() + "/thumbs_" + name;
    std::filesystem::remove_all(d);
    return d; // the network SDK makes it
}

// Reads a whole file as raw bytes. A file that cannot be opened gives an empty result instead of
// an error, so a caller that depends on the content has to check for empty.
zt_devsim::Bytes file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return zt_devsim::Bytes(std::istreambuf_iterator<char>(in), {});
}

// A picture made by ffmpeg in the given format.
zt_devsim::Bytes make_picture(const std::string& ext)
{
    // out_dir serves here only as a stem: the picture becomes thumbs_src.jpg or thumbs_src.png
    // beside that path. remove_all does not reach this file, so ffmpeg needs -y to overwrite one
    // that is already there.
    const std::string path = out_dir("src") + "." + ext;
    // The 96x64 size comes back as ",96,64" in the ffprobe checks below, so the two have to change
    // together.
    zt_test::command_output("ffmpeg -v error -y -f lavfi -i testsrc=size=96x64 -frames:v 1 '" + path + "' 2>&1");
    return file_bytes(path);
}

// "codec width height" of a picture file, by ffprobe.
std::string probe(const std::string& path)
{
    // Error text is thrown away, so a file ffprobe cannot read gives an empty string, which the
    // checks below take as a failure. A JPEG from make_picture gives "mjpeg,96,64".
    std::string out = zt_test::command_output("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height "
                                              "-of csv=p=0 '" + path + "' 2>/dev/null");
    // ffprobe ends its line with a newline, which has to go because the callers compare the text
    // whole.
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Picks the callbacks of one type and keeps them in the order all() lists them. The result is a
// copy that does not grow with later callbacks, so a caller has to wait for what it needs first.
std::vector<Json::Value> of_type(Answer& a, const std::string& type)
{
    std::vector<Json::Value> out;
    for (const auto& t : a.all())
        if (t["callback type"].asString() == type)
            out.push_back(t);
    return out;
}

// Puts three records of one day on channel 0 before a test logs in. The simulator's own list is
// kept in files as the reference for the times, types and sizes the backend reports.
struct ThumbDevice : RecordDevice {
    std::vector<zt_devsim::RecordedFile> files;
    ThumbDevice() : RecordDevice("private")
    {
        // DeleteReplies writes "type":1 into its expected text for the first and the last record,
        // so these two have to keep the type 1 given here. The middle one differs in both numbers.
        dev->recordings().make_segments(0, {{us_of("2026-03-05 08:00:00"), 25, 1},
                                            {us_of("2026-03-05 09:30:00"), 50, 2},
                                            {us_of("2026-03-05 11:00:00"), 25, 1}});
        // Has to follow make_segments. The list runs oldest first, files[0] at 08:00 and files[2]
        // at 11:00, and the order checks in the tests rely on that.
        files = dev->recordings().files(0);
    }
};

// Members only, without braces: the tests append it after a comma to an object they are building
// and close the object themselves. The span covers the whole day, so all three records fall inside
// it.
const char* kSpan = R"("channel": 0, "begin time": "2026-03-05 00:00:00", "end time": "2026-03-05 23:59:59")";

} // namespace

// By time: the day's records newest first with consecutive indexes, then one
// picture per record carrying that record's index; by index from the cache
// of a day search, in the order asked. JPEG and PNG, each read by ffprobe.
TEST(ZtBackendThumbnails, OnePicturePerRecordFromSearchAndCache)
{
    ThumbDevice d;
    ASSERT_EQ(d.files.size(), 3u);
    ASSERT_TRUE(d.login());
    // The word goes into the request and the kind into the simulator's answer; ext has to end the
    // file name, and codec is the name ffprobe gives the format, which for a JPEG is "mjpeg".
    const struct { const char* word; uint8_t kind; const char* ext; const char* codec; } kinds[] = {
        {"jpg", 1, "jpg", "mjpeg"}, {"png", 2, "png", "png"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.word);
        zt_devsim::ThumbnailAnswer ans;
        ans.kind = k.kind;
        ans.data = make_picture(k.ext);
        ASSERT_FALSE(ans.data.empty());
        // A list of one answer serves all three records: the checks below expect three pictures of
        // the same codec and size.
        d.dev->media_sessions().set_thumbnails({ans});

        // A fresh search, reversed.
        const std::string dir = out_dir(std::string("time_") + k.word);
        // The session is given the address of this object for its callbacks, so it has to outlive
        // the session. The stop call further down comes before it leaves scope, and the same holds
        // for the second answer and its session.
        Answer a;
        // Record type 255 has to let both of the device's record types through, since the listing
        // is expected to hold all three records.
        const std::string req = R"({"file directory": ")" + dir + R"(", "picture type": ")" + k.word +
                                R"(", "reverse callback": true, "record type": 255, )" + kSpan + "}";
        void* h = zt_start_playback_thumbnails(d.device, req.c_str(), &Answer::on_text, &a);
        ASSERT_NE(h, nullptr);
        // The counts below mean something only after the end was reported; before it, a late
        // picture would look like a missing one.
        ASSERT_TRUE(a.wait_end(60s));
        const auto listed = of_type(a, "day search");
        // The records arrive together in one callback, while the pictures further down arrive in
        // one callback each.
        ASSERT_EQ(listed.size(), 1u);
        const Json::Value& det = listed[0]["detail info"];
        ASSERT_EQ(det.size(), 3u);
        for (Json::ArrayIndex i = 0; i < 3; ++i) {
            // Newest first against a list that runs oldest first: i = 0 is compared with files[2]
            // at 11:00, and i = 2 with files[0] at 08:00.
            const auto& f = d.files[2 - i];
            EXPECT_EQ(det[i]["time"].asString(), span_of(f));
            EXPECT_EQ(det[i]["type"].asUInt(), f.record_type);
            EXPECT_EQ(det[i]["size"].asUInt(), uint32_t(f.size));
            // Only the step from one index to the next is checked, not the value the numbering
            // starts at. The first entry has no neighbour before it.
            if (i) {
                EXPECT_EQ(det[i]["index"].asUInt(), det[i - 1]["index"].asUInt() + 1);
            }
        }
        const auto pics = of_type(a, "thumbnail search");
        ASSERT_EQ(pics.size(), 3u);
        std::set<std::string> names;
        for (size_t i = 0; i < pics.size(); ++i) {
            // A picture callback describes a single record, so its details are in entry 0.
            const Json::Value& p = pics[i]["detail info"][0];
            // Pictures come in the order the records went out: reversed.
            EXPECT_EQ(p["index"].asUInt(), det[Json::ArrayIndex(i)]["index"].asUInt());
            EXPECT_EQ(p["time"].asString(), det[Json::ArrayIndex(i)]["time"].asString());
            const std::string name = pics[i]["file name"].asString();
            // rfind with a start position of 0 can match only at the very beginning, which makes
            // this a test that the file lies under the folder asked for.
            EXPECT_EQ(name.rfind(dir + "/", 0), 0u) << name;
            EXPECT_EQ(name.substr(name.size() - 4), std::string(".") + k.ext);
            EXPECT_EQ(probe(name), std::string(k.codec) + ",96,64") << name;
            names.insert(name);
        }
        // A set drops duplicates, so three names here prove that no picture was written over
        // another one.
        EXPECT_EQ(names.size(), 3u);
        EXPECT_EQ(zt_stop_playback_thumbnails(h), 0);

        // From the cache of a day search, in the reverse of its order.
        const auto day = d.day(0, "2026-03-05", R"(, "count": 10)");
        ASSERT_EQ(day.size(), 3u);
        const std::string dir2 = out_dir(std::string("index_") + k.word);
        Answer b;
        // Names the channel and the indexes where the first request gave a time span. Asking for
        // day[2], day[1], day[0] shows that the answer keeps the order asked, and does not sort by
        // index or time.
        const std::string req2 = R"({"file directory": ")" + dir2 + R"(", "picture type": ")" + k.word +
                                 R"(", "channel": 0, "index": [)" + day[2]["index"].asString() + "," +
                                 day[1]["index"].asString() + "," + day[0]["index"].asString() + "]}";
        void* h2 = zt_start_playback_thumbnails_index(d.device, req2.c_str(), &Answer::on_text, &b);
        ASSERT_NE(h2, nullptr);
        ASSERT_TRUE(b.wait_end(60s));
        const auto pics2 = of_type(b, "thumbnail search");
        ASSERT_EQ(pics2.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const Json::Value& p = pics2[i]["detail info"][0];
            EXPECT_EQ(p["index"].asUInt(), day[2 - i]["index"].asUInt());
            EXPECT_EQ(p["time"].asString(), day[2 - i]["time"].asString());
            EXPECT_EQ(probe(pics2[i]["file name"].asString()), std::string(k.codec) + ",96,64");
        }
        // Nothing to delete by index: the session's records came from the cache.
        EXPECT_EQ(zt_delete_playback_thumbnails(h2, (R"({"index": [)" + day[0]["index"].asString() + "]}").c_str()), -7);
        EXPECT_EQ(zt_stop_playback_thumbnails(h2), 0);
    }
}

// A device whose picture information does not carry the record: the
// pictures are matched to the records in the order they went out.
TEST(ZtBackendThumbnails, PicturesWithoutRecordFollowTheOrderSent)
{
    ThumbDevice d;
    ASSERT_TRUE(d.login());
    zt_devsim::ThumbnailAnswer ans;
    // The kind is left at its default, and the request below names no picture type either.
    ans.data = make_picture("jpg");
    ans.no_record_echo = true;
    d.dev->media_sessions().set_thumbnails({ans});
    Answer a;
    // There is no "reverse callback" here, so the records are expected oldest first and are
    // compared with files[i] directly.
    const std::string req = R"({"file directory": ")" + out_dir("noecho") + R"(", )" + kSpan + "}";
    void* h = zt_start_playback_thumbnails(d.device, req.c_str(), &Answer::on_text, &a);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(a.wait_end(60s));
    // The vector from of_type is a temporary, so the details have to be copied out of it; a
    // reference would dangle after this line. at(0) throws if the listing never came, which fails
    // the test instead of reading past the end.
    const auto det = of_type(a, "day search").at(0)["detail info"];
    const auto pics = of_type(a, "thumbnail search");
    ASSERT_EQ(pics.size(), 3u);
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        EXPECT_EQ(det[i]["time"].asString(), span_of(d.files[i]));
        // The pictures are alike byte for byte, so only what the callback says about its record
        // can show a wrong match.
        EXPECT_EQ(pics[i]["detail info"][0]["index"].asUInt(), det[i]["index"].asUInt());
    }
    EXPECT_EQ(zt_stop_playback_thumbnails(h), 0);
}

// Requests refused before anything is sent.
TEST(ZtBackendThumbnails, RefusedStarts)
{
    ThumbDevice d;
    ASSERT_TRUE(d.login());
    // Makes day[0]'s index one the backend knows, so that the rows using it are refused for their
    // channel or folder and not for the index.
    const auto day = d.day(0, "2026-03-05", R"(, "count": 10)");
    ASSERT_EQ(day.size(), 3u);
    const std::string known = day[0]["index"].asString();
    const std::string dir = out_dir("refused");
    // The three records have consecutive indexes, so day[0] plus 7 lies beyond them all. Channel 1
    // is asked for an index that belongs to channel 0. Channel 256 would turn into 0 if it were
    // cut to eight bits, and would then match the known index.
    const std::string table[] = {
        "not json",
        R"({"channel": 0, "index": [], "file directory": ")" + dir + "\"}",
        R"({"channel": 0, "file directory": ")" + dir + "\"}",
        R"({"channel": 0, "index": [)" + std::to_string(day[0]["index"].asUInt() + 7) + R"(], "file directory": ")" + dir + "\"}",
        R"({"channel": 1, "index": [)" + known + R"(], "file directory": ")" + dir + "\"}",
        R"({"channel": 256, "index": [)" + known + R"(], "file directory": ")" + dir + "\"}",
        R"({"channel": 0, "index": [)" + known + R"(], "file directory": ""})", // no folder: the service refuses
    };
    for (const auto& r : table) {
        Answer a;
        EXPECT_EQ(zt_start_playback_thumbnails_index(d.device, r.c_str(), &Answer::on_text, &a), nullptr) << r;
    }
    Answer a;
    EXPECT_EQ(zt_start_playback_thumbnails(d.device, "not json", &Answer::on_text, &a), nullptr);
    EXPECT_EQ(zt_start_playback_thumbnails(nullptr, kSpan, &Answer::on_text, &a), nullptr);
    // A live session answers -14 to a request without indexes, as the next test shows, so -5 here
    // means that the handle is looked at before the request.
    EXPECT_EQ(zt_delete_playback_thumbnails(nullptr, "{}"), -5);
    EXPECT_EQ(zt_stop_playback_thumbnails(nullptr), -5);
}

// The device's delete replies as a table: mixed results, an empty reply,
// a zero stride; and requests that send nothing.
TEST(ZtBackendThumbnails, DeleteReplies)
{
    ThumbDevice d;
    ASSERT_TRUE(d.login());
    zt_devsim::ThumbnailAnswer ans;
    ans.data = make_picture("jpg");
    d.dev->media_sessions().set_thumbnails({ans});
    Answer a;
    const std::string req = R"({"file directory": ")" + out_dir("delete") + R"(", )" + kSpan + "}";
    // The session has to be one started by time: deletes are looked up among the records of its
    // own search, and one started by index refuses them with -7.
    void* h = zt_start_playback_thumbnails(d.device, req.c_str(), &Answer::on_text, &a);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(a.wait_end(60s));
    const Json::Value det = of_type(a, "day search").at(0)["detail info"];
    ASSERT_EQ(det.size(), 3u);
    const std::string i0 = det[0]["index"].asString(), i1 = det[1]["index"].asString(), i2 = det[2]["index"].asString();
    // The indexes are consecutive, so the last one plus 1000 belongs to no record.
    const std::string unknown = std::to_string(det[2]["index"].asUInt() + 1000);
    using R = zt_devsim::ThumbnailDeleteReply;
    const struct {
        const char* name;
        std::string request;
        R reply;
        // Result codes for the simulator to give, used in turn over the entries; 0 means success
        // and an empty list means success throughout.
        std::vector<uint32_t> results;
        // Counts the known indexes of the request only, because unknown ones are left out of what
        // goes to the device. "[unknown, i1]" sends 1 entry and still returns 0.
        size_t entries_sent;
        // Left empty where the entries are checked one by one instead. The keys inside an entry
        // are in alphabetical order, as JsonCpp writes them.
        std::string expect; // the reply text, compact
    } table[] = {
        {"all deleted", "[" + i0 + "," + i2 + "]", R::Echo, {}, 2,
         R"({"callback type":"thumbnail delete","detail info":[{"index":)" + i0 + R"(,"size":)" + det[0]["size"].asString() +
             R"(,"status":"success","time":")" + det[0]["time"].asString() + R"(","type":1},{"index":)" + i2 +
             R"(,"size":)" + det[2]["size"].asString() + R"(,"status":"success","time":")" + det[2]["time"].asString() +
             R"(","type":1}]})"},
        {"mixed", "[" + i1 + "," + i0 + "," + i2 + "]", R::Echo, {0, 5}, 3, ""},
        {"one unknown", "[" + unknown + "," + i1 + "]", R::Echo, {}, 1, ""},
        {"empty reply", "[" + i0 + "]", R::Empty, {}, 1, R"({"callback type":"thumbnail delete"})"},
        {"zero stride", "[" + i0 + "," + i1 + "]", R::ZeroStride, {}, 2,
         R"({"callback type":"thumbnail delete","detail info":[]})"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        // Has to be set before the delete goes out, as each row needs its own kind of reply.
        d.dev->features().set_thumbnail_delete(c.reply, c.results);
        // The same answer object collects the replies of all rows, so a new one shows only as a
        // rise above this count.
        const size_t before = of_type(a, "thumbnail delete").size();
        const size_t sent_before = d.dev->features().thumbnail_deletes().size();
        ASSERT_EQ(zt_delete_playback_thumbnails(h, (R"({"index": )" + c.request + "}").c_str()), 0);
        ASSERT_TRUE(a.wait_for([&] {
            // Counts directly in a.raw, whose entries can be null and are tested before they are
            // parsed. The comparison adds 1 for a delete reply and 0 for anything else.
            size_t n = 0;
            for (const auto& r : a.raw)
                n += r && parse(*r)["callback type"].asString() == "thumbnail delete";
            return n > before;
        }, 30s));
        const auto sent = d.dev->features().thumbnail_deletes();
        ASSERT_EQ(sent.size(), sent_before + 1);
        // Each record takes 120 bytes in the request: two entries make 240 bytes, three make 360.
        EXPECT_EQ(sent.back().size(), c.entries_sent * 120);
        const Json::Value reply = of_type(a, "thumbnail delete").back();
        if (!c.expect.empty()) {
            EXPECT_EQ(zttest::compact(reply), c.expect);
        }
        if (c.reply == R::Echo) {
            ASSERT_EQ(reply["detail info"].size(), c.entries_sent);
            std::vector<std::string> asked;
            // Splits the bracketed list back into its numbers, starting after the '['. "[7,5]"
            // gives "7" and "5". The unknown index is skipped, which keeps position i of this list
            // in step with entry i of the reply.
            for (const char* p = c.request.c_str() + 1; *p;) {
                std::string n;
                while (*p && *p != ',' && *p != ']')
                    n += *p++;
                // Steps over the comma or the bracket, but not over the terminating zero, which
                // has to stay in view to end the outer loop.
                if (*p)
                    ++p;
                if (!n.empty() && n != unknown)
                    asked.push_back(n);
            }
            for (Json::ArrayIndex i = 0; i < reply["detail info"].size(); ++i) {
                const Json::Value& e = reply["detail info"][i];
                EXPECT_EQ(e["index"].asString(), asked[i]);
                // Results {0, 5} over three entries give 0, 5, 0, so the "mixed" row expects
                // success, fail, success.
                const uint32_t r = c.results.empty() ? 0 : c.results[i % c.results.size()];
                EXPECT_EQ(e["status"].asString(), r == 0 ? "success" : "fail");
            }
        }
    }
    // Refused without sending.
    const size_t sent = d.dev->features().thumbnail_deletes().size();
    EXPECT_EQ(zt_delete_playback_thumbnails(h, "not json"), -3);
    EXPECT_EQ(zt_delete_playback_thumbnails(h, R"({"index": []})"), -14);
    EXPECT_EQ(zt_delete_playback_thumbnails(h, R"({"channel": 0})"), -14);
    EXPECT_EQ(zt_delete_playback_thumbnails(h, (R"({"index": [)" + unknown + "]}").c_str()), -7);
    EXPECT_EQ(d.dev->features().thumbnail_deletes().size(), sent);
    EXPECT_EQ(zt_stop_playback_thumbnails(h), 0);
    // A stopped session is gone: its handle names nothing.
    EXPECT_EQ(zt_delete_playback_thumbnails(h, (R"({"index": [)" + i0 + "]}").c_str()), -5);
}

// Logout ends thumbnail sessions with the device's others.
TEST(ZtBackendThumbnails, LogoutEndsTheSession)
{
    ThumbDevice d;
    ASSERT_TRUE(d.login());
    zt_devsim::ThumbnailAnswer ans;
    ans.data = make_picture("jpg");
    d.dev->media_sessions().set_thumbnails({ans});
    Answer a;
    const std::string req = R"({"file directory": ")" + out_dir("logout") + R"(", )" + kSpan + "}";
    void* h = zt_start_playback_thumbnails(d.device, req.c_str(), &Answer::on_text, &a);
    ASSERT_NE(h, nullptr);
    // There is no wait for the end before this, so the logout may find the session still at work.
    EXPECT_TRUE(d.backend()->is_session_exist(h));
    qt_device_logout(VendorType_ZT, d.device);
    EXPECT_FALSE(d.backend()->is_session_exist(h));
    // The handle gives the same -5 as a null one, so a stop that comes after the logout is
    // answered with an error code.
    EXPECT_EQ(zt_stop_playback_thumbnails(h), -5);
}

// Local thumbnails: a private record file the network SDK and the player
// wrote, one picture per time asked, each read by ffprobe.
TEST(ZtBackendThumbnails, LocalPicturesAtTheTimesAsked)
{
    // One record is enough here, so the test builds a plain RecordDevice with its own H.264
    // settings and not the three-record device.
    zt_devsim::DeviceConfig cfg;
    cfg.media = zt_devsim::MediaKind::H264;
    RecordDevice d("private", cfg);
    d.dev->recordings().make_segments(0, {{us_of("2026-03-05 10:00:00"), 100, 1}});
    ASSERT_TRUE(d.login());
    const auto list = d.day(0, "2026-03-05");
    ASSERT_EQ(list.size(), 1u);
    const std::string dir = out_dir("local");
    // out_dir only clears the path, and the downloaded record and the pictures are both written
    // into this folder.
    std::filesystem::create_directories(dir);
    const std::string source = dir + "/rec.dat";
    {
        Answer a;
        const std::string req = R"({"channel": 0, "index": )" + list[0]["index"].asString() + R"(, "file name": ")" + source + R"("})";
        void* h = qt_start_download_by_file(VendorType_ZT, d.device, req.c_str(), &Answer::on_text, &a);
        ASSERT_NE(h, nullptr);
        // The record is read back as a file below, so the test waits for "download close" and not
        // merely for data to arrive.
        ASSERT_TRUE(a.wait_for([&] {
            for (const auto& r : a.raw)
                if (r && parse(*r)["status"].asString() == "download close")
                    return true;
            return false;
        }, 60s));
        qt_stop_download(VendorType_ZT, h);
    }
    // Collects the pictures as bytes, since this callback hands over memory and not a file name.
    // mu guards both lists, which grow together, so text_null[i] belongs to got[i].
    struct Pictures {
        std::mutex mu;
        std::condition_variable cv;
        std::vector<zt_devsim::Bytes> got;
        std::vector<bool> text_null;
        static void on(unsigned char* data, unsigned length, const char* text, void* user)
        {
            auto* p = static_cast<Pictures*>(user);
            std::lock_guard<std::mutex> lk(p->mu);
            // Copies the bytes within the callback, so the checks never go back to the pointer
            // they came through.
            p->got.emplace_back(data, data + length);
            p->text_null.push_back(text == nullptr);
            p->cv.notify_all();
        }
    };
    // Record times are in microseconds and the times put in below are in milliseconds.
    const uint64_t begin_ms = us_of("2026-03-05 10:00:00") / 1000;
    for (const char* word : {"png", "jpg"}) {
        SCOPED_TRACE(word);
        Pictures pics;
        const std::string req = R"({"file name": ")" + source + R"(", "picture type": ")" + word +
                                R"(", "width": 160, "height": 120})";
        void* h = zt_start_local_playback_thumbnails(req.c_str(), &Pictures::on, &pics);
        ASSERT_NE(h, nullptr);
        for (uint64_t t : {begin_ms, begin_ms + 1500, begin_ms + 3000})
            EXPECT_EQ(zt_input_local_playback_time(h, t), 0);
        std::unique_lock<std::mutex> lk(pics.mu);
        // EXPECT rather than ASSERT: after a timeout the pictures that did come are still checked
        // and the session is still stopped. This is also why the comparison further down first
        // tests for three pictures.
        EXPECT_TRUE(pics.cv.wait_for(lk, 30s, [&] { return pics.got.size() >= 3; })) << pics.got.size();
        // Released before ffprobe runs, so that a callback would not have to wait for the mutex
        // meanwhile.
        lk.unlock();
        for (size_t i = 0; i < pics.got.size(); ++i) {
            EXPECT_TRUE(pics.text_null[i]);
            // Both formats get the ending .pic, so the name gives ffprobe no hint of the format.
            const std::string path = dir + "/" + word + std::to_string(i) + ".pic";
            // The stream is a temporary that closes at the end of this statement, so the file is
            // complete before probe opens it.
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pics.got[i].data()),
                                                        std::streamsize(pics.got[i].size()));
            EXPECT_NE(probe(path), "") << path;
        }
        // Three times a second and more apart: three different pictures.
        if (pics.got.size() >= 3) {
            EXPECT_NE(pics.got[0], pics.got[1]);
            EXPECT_NE(pics.got[1], pics.got[2]);
        }
        EXPECT_EQ(zt_stop_local_playback_thumbnails(h), 0);
    }
    // Refusals, and handles that name no local thumbnail session.
    const struct { std::string request; bool opens; } table[] = {
        {"not json", false},
        {R"({"file name": ")" + dir + R"(/missing.dat"})", false},
        {R"({"file name": ")" + source + R"("})", true},
    };
    for (const auto& c : table) {
        // Neither callback nor user pointer is given, and the one session that opens is stopped
        // without any time being put in.
        void* h = zt_start_local_playback_thumbnails(c.request.c_str(), nullptr, nullptr);
        EXPECT_EQ(h != nullptr, c.opens) << c.request;
        if (h) {
            EXPECT_EQ(zt_stop_local_playback_thumbnails(h), 0);
        }
    }
    EXPECT_EQ(zt_input_local_playback_time(nullptr, 0), -5);
    EXPECT_EQ(zt_stop_local_playback_thumbnails(nullptr), -5);
    void* other = zt_start_playback_thumbnails(d.device, "not json", nullptr, nullptr);
    EXPECT_EQ(other, nullptr);
}
