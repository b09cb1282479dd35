// Downloads against the simulator's recordings, checked with ffprobe, ffmpeg and
// the record-file readers: by file list (statuses, formats, resuming after
// a drop, a key frame at midnight, the mended statuses), the client's
// downloads by file and by time (parts at a maximum size, span end,
// progress), and the stream protocol of HTTP-API devices.
#include "media_fixture.h"

#include "HttpAPI/Net/src/zt_time_scale.h"
#include "RecordFile/RecordFileFactory.h"
#include "ZTPlay.h"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <set>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

using namespace mediatest;
using livetest::Connection;
using zt_devsim::Device;
using zt_devsim::LoginMode;
using zt_devsim::MediaFaults;
using zt_devsim::RecordedFile;

namespace {

// The recordings are made on this channel and the requests name it, so both sides have to use the
// same constant.
constexpr int kChannel = 0;

struct Status {
    uint32_t code, value, index;
};

// Collects the numeric and the JSON callbacks of one download through the user pointer. It has to
// outlive the task, so the tests stop the handle before this object is destroyed.
class Progress {
public:
    std::mutex m;
    std::condition_variable cv;
    std::vector<Status> got;
    std::vector<std::string> texts;
    static void on_status(uint32_t code, uint32_t value, uint32_t index, void* user)
    {
        auto* p = static_cast<Progress*>(user);
        std::lock_guard<std::mutex> lk(p->m);
        p->got.push_back({code, value, index});
        p->cv.notify_all();
    }
    static void on_text(const char* t, void* user)
    {
        auto* p = static_cast<Progress*>(user);
        std::lock_guard<std::mutex> lk(p->m);
        // A null text is kept as an empty string, so the list still shows that a call came.
        p->texts.push_back(t ? t : "");
        p->cv.notify_all();
    }
    // The condition runs with m held. It must read got or texts directly; calling codes() or all()
    // from it would lock the same mutex again and hang.
    bool wait(const std::function<bool()>& ready, std::chrono::milliseconds t)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, ready);
    }
    // Looks through all statuses received so far, so a code that came before the call ends the
    // wait at once.
    bool wait_code(uint32_t code, std::chrono::milliseconds t = 30s)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] {
            return std::any_of(got.begin(), got.end(), [&](const Status& s) { return s.code == code; });
        });
    }
    // The statuses without the progress reports.
    std::vector<uint32_t> codes()
    {
        // How many progress reports arrive depends on timing. Leaving them out lets the tests
        // compare the remaining codes as an exact sequence.
        std::lock_guard<std::mutex> lk(m);
        std::vector<uint32_t> out;
        for (auto& s : got)
            if (s.code != ZTNetMsgDownloadRecordPercent)
                out.push_back(s.code);
        return out;
    }
    std::vector<Status> all()
    {
        std::lock_guard<std::mutex> lk(m);
        return got;
    }
};

// Reads a finished file back through the library's own reader. A file that cannot be opened gives
// an empty list, so callers check the count or that the result is not empty.
std::vector<Frame> read_file(const std::string& path)
{
    std::vector<Frame> out;
    std::unique_ptr<CBaseRecordFile> f(zt_new_record_file(path.c_str()));
    if (!f || f->Open(path.c_str(), true, nullptr, true, nullptr) != 0)
        return out;
    std::vector<uint8_t> buf(4 << 20);
    for (;;) {
        // Set to the full 4 MiB capacity for every frame, so nothing left from the previous call
        // limits the next read.
        int size = int(buf.size());
        // Any nonzero result ends the loop, so the end of the file and a read error look alike
        // here; a file cut short shows up in the caller's frame count.
        if (f->ReadFrame(buf.data(), size) != 0)
            break;
        uint32_t payload;
        // The payload length is at offset 12 of the 40-byte header. A payload of 1000 bytes makes
        // a frame of 1040.
        std::memcpy(&payload, buf.data() + 12, 4);
        out.push_back(frame_of(buf.data(), 40 + payload));
    }
    return out;
}

// For paths placed in shell commands. The text must not contain a single quote itself, which would
// end the quoting early.
std::string quote(const std::string& s) { return "'" + s + "'"; }

uint64_t u64_time(const Bytes& frame)
{
    // Capture time in microseconds, at offset 16 of the frame header; copied because the bytes
    // need not be aligned for a 64-bit read.
    uint64_t t;
    std::memcpy(&t, frame.data() + 16, 8);
    return t;
}

// Video packets ffprobe finds, with their key flags.
std::string ffprobe_keys(const std::string& path)
{
    std::string out = zt_test::command_output("ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 " +
                                              quote(path) + " 2>/dev/null");
    std::string keys;
    for (char c : out)
        if (c == 'K' || c == '_')
            keys += c;
    // One character per packet: K (key) or _ (first flag column otherwise).
    return keys;
}

// ffmpeg's own reading of a file's video packets: time in seconds, size
// and MD5 of each (MP4 packets turned back into Annex B, as they were sent).
struct Packet {
    double time_s;
    size_t size;
    std::string md5;
};

std::vector<Packet> framemd5(const std::string& path, bool mp4)
{
    const std::string out = zt_test::command_output("ffmpeg -v error -i " + quote(path) + " -map 0:v -c copy " +
                                                    (mp4 ? "-bsf:v h264_mp4toannexb " : "") + "-f framemd5 - 2>/dev/null");
    std::vector<Packet> v;
    // The time base comes from a header line that stands before the packets. With 1/90000 a pts of
    // 3600 becomes 0.04 s; a zero denominator is ignored, which leaves the base at 0.
    double tb = 0;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        int num = 0, den = 0;
        if (std::sscanf(line.c_str(), "#tb 0: %d/%d", &num, &den) == 2 && den)
            tb = double(num) / den;
        if (line.empty() || line[0] == '#')
            continue;
        long long dts = 0, pts = 0, dur = 0, size = 0;
        char md5[64] = {};
        // A row holds the stream number, dts, pts, duration, size and MD5. Only rows of stream 0
        // with all five values count, and the width 63 leaves room for the terminator in md5.
        if (std::sscanf(line.c_str(), "0, %lld, %lld, %lld, %lld, %63s", &dts, &pts, &dur, &size, md5) == 5)
            v.push_back(Packet{double(pts) * tb, size_t(size), md5});
    }
    return v;
}

// The NAL units of an Annex B stream without their start codes.
std::vector<Bytes> nal_units(const Bytes& es)
{
    std::vector<Bytes> units;
    // npos means that no unit is open yet, so bytes before the first start code are dropped
    // instead of becoming a unit.
    size_t i = 0, start = std::string::npos;
    auto close = [&](size_t end) {
        if (start == std::string::npos)
            return;
        while (end > start && es[end - 1] == 0)
            --end; // a zero before a 4-byte start code belongs to it
        units.emplace_back(es.begin() + long(start), es.begin() + long(end));
    };
    // Written as i + 3 <= size because size - 3 would wrap around for a shorter stream. For 00 00
    // 00 01 67 42 00 00 00 01 68 the matches are at 1 and 7; the zero at 6 is trimmed and the
    // units are 67 42 and 68.
    while (i + 3 <= es.size()) {
        if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1) {
            close(i);
            i += 3;
            start = i;
        } else {
            ++i;
        }
    }
    // No start code follows the last unit, so it is closed by hand. Zeros at its end are trimmed
    // too, which does no harm to the comparison as both streams pass through this function.
    close(es.size());
    return units;
}

std::string md5_of(const uint8_t* p, size_t n)
{
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(p, n, d, &len, EVP_md5(), nullptr);
    std::string s;
    char b[3];
    for (unsigned int i = 0; i < len; ++i) {
        // Lower-case hex, two digits a byte, the form in which ffmpeg prints the MD5 this is
        // compared with.
        std::snprintf(b, sizeof b, "%02x", d[i]);
        s += b;
    }
    return s;
}

int ffprobe_packets(const std::string& path)
{
    std::string out = zt_test::command_output("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                                              "stream=nb_read_packets -of csv=p=0 " + quote(path) + " 2>/dev/null");
    // No output, as when ffprobe cannot read the file, gives -1, which can never equal an expected
    // frame count.
    return out.empty() ? -1 : std::atoi(out.c_str());
}

RecordDetailRsp entry_of(const RecordedFile& f)
{
    RecordDetailRsp e{};
    // The entry's own length in bytes. The tests find entries of this size again in the request
    // the device received.
    e.size = 28;
    e.begin = dt(f.begin_us);
    e.end = dt(f.end_us);
    e.record_type = f.record_type;
    e.file_size = uint32_t(f.size);
    return e;
}

// Holds everything a list download points to. entries and targets are members, not locals of
// start(), so the pointers in the request stay valid after start() returns. Meant for one start
// per object.
struct ListDownload {
    std::vector<RecordDetailRsp> entries;
    std::vector<RecordFileTarget> targets;
    Progress p;
    void* h = nullptr;
    void start(void* conn, const std::vector<RecordedFile>& files, const std::vector<std::string>& paths)
    {
        // Files and paths are paired by index, so there must be at least as many paths as files.
        for (size_t i = 0; i < files.size(); ++i) {
            entries.push_back(entry_of(files[i]));
            RecordFileTarget t{};
            std::snprintf(t.path, sizeof t.path, "%s", paths[i].c_str());
            targets.push_back(t);
        }
        ZTNetDownloadRecordParamEx rec;
        std::memset(&rec, 0, sizeof rec);
        rec.channel = kChannel;
        // Taken only after the loop is done, because a push_back can move the vector's storage and
        // leave an earlier pointer dangling.
        rec.entries = entries.data();
        rec.targets = targets.data();
        rec.count = uint32_t(entries.size());
        rec.status_callback = &Progress::on_status;
        rec.user = &p;
        h = ZTNetStartDownloadRecordEx(conn, &rec);
    }
    // The destructor body runs before the members are destroyed, so the task is stopped while p
    // and the lists still exist, also when a failed ASSERT leaves the test early.
    ~ListDownload() { ZTNetStopDownloadRecord(&h); }
};

// Compares a file with the recorded frames from first to first + count, where rec holds the whole
// channel. Both sides go through frame_of, so number, payload digest and time are derived in the
// same way.
void expect_frames(const std::vector<Frame>& got, const std::vector<Bytes>& rec, size_t first, size_t count,
                   const char* who)
{
    // A failed ASSERT returns from this helper only; the calling test goes on with its next
    // statement. The count comes first because the loop indexes got by it.
    ASSERT_EQ(got.size(), count) << who;
    for (size_t i = 0; i < count; ++i) {
        const Frame w = frame_of(rec[first + i].data(), rec[first + i].size());
        ASSERT_EQ(got[i].number, w.number) << who << " " << i;
        ASSERT_EQ(got[i].digest, w.digest) << who << " " << i;
        ASSERT_EQ(got[i].time_us, w.time_us) << who << " " << i;
    }
}

} // namespace

TEST(DownloadByList, TwoFilesIntoEachFormat)
{
    Device dev(sim(LoginMode::SrpOfb));
    dev.recordings().make(kChannel, kBegin, 150, 2);
    const auto files = dev.recordings().files(kChannel);
    const auto frames = dev.recordings().frames(kChannel);
    ASSERT_EQ(files.size(), 2u);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    const std::string dir = temp_dir("download-list");
    for (const char* ext : {"mp4", "avi", "dat"}) {
        SCOPED_TRACE(ext);
        std::vector<std::string> paths = {dir + "/a." + ext, dir + "/b." + ext};
        ListDownload d;
        d.start(conn.handle, files, paths);
        ASSERT_NE(d.h, nullptr);
        ASSERT_TRUE(d.p.wait_code(ZTNetMsgDownloadRecordClosed));
        EXPECT_EQ(d.p.codes(), (std::vector<uint32_t>{ZTNetMsgDownloadRecordOK, ZTNetMsgDownloadRecordOK,
                                                      ZTNetMsgDownloadRecordClosed}));
        // Starts at -1 so that a first report of 0 percent passes. It is reset when the file index
        // changes: 10, 55, 100 for file 0 followed by 5 for file 1 is a rising sequence for each.
        int last_pct = -1;
        uint32_t last_index = 0;
        for (const Status& s : d.p.all())
            if (s.code == ZTNetMsgDownloadRecordPercent) {
                EXPECT_LE(s.value, 100u);
                if (s.index != last_index)
                    last_pct = -1;
                EXPECT_GT(int(s.value), last_pct);
                last_pct = int(s.value);
                last_index = s.index;
            }
        // The task is stopped before its files are opened for reading.
        ZTNetStopDownloadRecord(&d.h);
        for (size_t k = 0; k < 2; ++k) {
            auto got = read_file(paths[k]);
            expect_frames(got, frames, files[k].first, files[k].count, paths[k].c_str());
            if (std::string(ext) != "dat") {
                EXPECT_EQ(ffprobe_packets(paths[k]), int(files[k].count)) << paths[k];
                // Only the first flag matters. An empty ffprobe result fails as well, since
                // substr(0, 1) of an empty string is empty.
                EXPECT_EQ(ffprobe_keys(paths[k]).substr(0, 1), "K") << "starts with a key frame";
                // ffmpeg reads exactly the frames the device sent, in order, at
                // their times: AVI packets byte for byte; MP4 packets come
                // back as Annex B with start codes of its own, so their units.
                const bool mp4 = std::string(ext) == "mp4";
                const auto packets = framemd5(paths[k], mp4);
                // An ASSERT, because the loop below uses the packet index to reach into the
                // recorded frames.
                ASSERT_EQ(packets.size(), files[k].count) << paths[k];
                const uint64_t t0 = u64_time(frames[files[k].first]);
                Bytes sent;
                for (size_t i = 0; i < packets.size(); ++i) {
                    const Bytes& f = frames[files[k].first + i];
                    // Strips the 40-byte header and joins the payloads into the stream that the
                    // MP4 file is compared with as a whole.
                    sent.insert(sent.end(), f.begin() + 40, f.end());
                    // Times are compared relative to the first frame, as a file starts its own
                    // clock. The tolerance is just over a millisecond, so a time rounded to whole
                    // milliseconds still passes.
                    EXPECT_NEAR(packets[i].time_s - packets[0].time_s, double(u64_time(f) - t0) / 1e6, 0.0011)
                        << paths[k] << " frame " << i;
                    if (mp4)
                        continue;
                    EXPECT_EQ(packets[i].size, f.size() - 40) << paths[k] << " frame " << i;
                    EXPECT_EQ(packets[i].md5, md5_of(f.data() + 40, f.size() - 40)) << paths[k] << " frame " << i;
                }
                if (mp4) {
                    // framemd5 yields hashes only, so the MP4 video is written out once more as a
                    // raw stream whose bytes can be split into units.
                    const std::string es = paths[k] + ".h264";
                    ASSERT_EQ(std::system(("ffmpeg -v error -y -i " + quote(paths[k]) +
                                           " -map 0:v -c copy -bsf:v h264_mp4toannexb -f h264 " + quote(es))
                                              .c_str()),
                              0);
                    std::ifstream in(es, std::ios::binary);
                    const Bytes back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                    EXPECT_TRUE(nal_units(back) == nal_units(sent)) << paths[k];
                }
            }
        }
    }
    auto sess = sessions_of(dev, 131);
    // One request for each of the three formats; both files of a list travel in the same one.
    ASSERT_EQ(sess.size(), 3u);
    const Bytes& p = sess[0].open_payload;
    // A 12-byte head and two 28-byte entries make 68 bytes. The head holds its own length and then
    // the session word granted at login; the begin time is 4 bytes into the first entry, after its
    // size field.
    ASSERT_EQ(p.size(), 12u + 2 * 28);
    EXPECT_EQ(u32(p.data()), 12u);
    EXPECT_EQ(u32(p.data() + 4), dev.logins().back().granted_session_word);
    EXPECT_EQ(us_of(p.data() + 12 + 4), files[0].begin_us);
}

TEST(DownloadByList, ADropMidFileResumesWithoutDuplicates)
{
    Device dev(sim(LoginMode::SrpGcm));
    dev.recordings().make(kChannel, kBegin, 150, 2);
    const auto files = dev.recordings().files(kChannel);
    const auto frames = dev.recordings().frames(kChannel);
    MediaFaults f;
    // Cuts the connection within the first file, after 40 frames. drop_every_time is not set, so
    // the second request runs to its end.
    f.drop_after_frames = 40;
    dev.media_sessions().set_faults(f);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    const std::string dir = temp_dir("download-drop");
    ListDownload d;
    d.start(conn.handle, files, {dir + "/a.dat", dir + "/b.mp4"});
    ASSERT_TRUE(d.p.wait_code(ZTNetMsgDownloadRecordClosed));
    // The drop leaves no trace in the statuses: the same sequence as for an undisturbed download.
    EXPECT_EQ(d.p.codes(), (std::vector<uint32_t>{ZTNetMsgDownloadRecordOK, ZTNetMsgDownloadRecordOK,
                                                  ZTNetMsgDownloadRecordClosed}));
    auto sess = sessions_of(dev, 131);
    ASSERT_EQ(sess.size(), 2u);
    EXPECT_TRUE(sess[0].closed_by_fault);
    // Resumed one second before the last key frame written (the 26th frame, 1 s in).
    const Bytes& p = sess[1].open_payload;
    // Key frames stand at frames 0 and 25, so after 40 frames the last one is 1 s in, and one
    // second less is the start of the recording. The second request thus covers frames the file
    // already has, and the comparison below fails if one is written twice.
    EXPECT_EQ(us_of(p.data() + 12 + 4), kBegin);
    EXPECT_EQ(sess[1].open_payload.size(), 12u + 2 * 28) << "both files asked again";
    expect_frames(read_file(dir + "/a.dat"), frames, files[0].first, files[0].count, "resumed file");
    EXPECT_EQ(ffprobe_packets(dir + "/b.mp4"), int(files[1].count));
}

TEST(DownloadByList, AKeyFrameAtMidnightResumesTheDayBefore)
{
    Device dev(sim());
    // kBegin is ten hours into the day. With the first key frame exactly at midnight, going back
    // one second has to change the day as well as the time.
    const uint64_t midnight = kBegin - 10 * 3600000000ull; // 2021-03-07 00:00:00
    dev.recordings().make(kChannel, midnight, 100, 1);
    MediaFaults f;
    // Ten frames hold just the key frame at midnight, so that is the one the resumption counts
    // back from.
    f.drop_after_frames = 10;
    dev.media_sessions().set_faults(f);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    const std::string dir = temp_dir("download-midnight");
    ListDownload d;
    d.start(conn.handle, dev.recordings().files(kChannel), {dir + "/m.dat"});
    ASSERT_TRUE(d.p.wait_code(ZTNetMsgDownloadRecordClosed));
    auto sess = sessions_of(dev, 131);
    ASSERT_EQ(sess.size(), 2u);
    // Skips the 12-byte head and the entry's size field to reach the begin time: a two-byte year
    // with the low byte first, then month, day, hour, minute and second in one byte each.
    const uint8_t* b = sess[1].open_payload.data() + 12 + 4;
    EXPECT_EQ(us_of(b), midnight - 1000000ull);
    EXPECT_EQ((b[0] | (b[1] << 8)), 2021);
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(b[3], 6);
    EXPECT_EQ(b[4], 23);
    EXPECT_EQ(b[6], 59);
    EXPECT_EQ(sess[1].message_payloads.size(), 0u);
    auto got = read_file(dir + "/m.dat");
    expect_frames(got, dev.recordings().frames(kChannel), 0, 100, "midnight");
}

// A drop before any key frame was written: the request goes again from the
// entry's own begin (not one second before a key frame time of 0, which is
// 1969-12-31 23:59:59), and nothing already written comes twice.
TEST(DownloadByList, ADropBeforeAnyKeyFrameAsksFromTheEntrysBegin)
{
    Device dev(sim());
    dev.recordings().make(kChannel, kBegin, 60, 1);
    auto frames = dev.recordings().frames(kChannel);
    ASSERT_EQ(frames[0][4], 'I');
    frames.erase(frames.begin()); // the recording begins within a group of pictures
    dev.recordings().set(kChannel, frames);
    // Read only after set() has replaced the frames, because the begin time and the count of the
    // file depend on them.
    const auto files = dev.recordings().files(kChannel);
    ASSERT_EQ(files.size(), 1u);
    MediaFaults f;
    // Without its first frame the recording reaches its next key frame at index 24, so a cut after
    // ten frames comes before any key frame.
    f.drop_after_frames = 10;
    dev.media_sessions().set_faults(f);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    const std::string dir = temp_dir("download-nokey");
    ListDownload d;
    d.start(conn.handle, files, {dir + "/p.dat"});
    ASSERT_TRUE(d.p.wait_code(ZTNetMsgDownloadRecordClosed));
    auto sess = sessions_of(dev, 131);
    ASSERT_EQ(sess.size(), 2u);
    EXPECT_TRUE(sess[0].closed_by_fault);
    const DateTime asked = dt(us_of(sess[1].open_payload.data() + 12 + 4));
    EXPECT_EQ(us_of(sess[1].open_payload.data() + 12 + 4), us_of(sess[0].open_payload.data() + 12 + 4))
        << "asked again for " << int(asked.year) << "-" << int(asked.month) << "-" << int(asked.day) << " "
        << int(asked.hour) << ":" << int(asked.minute) << ":" << int(asked.second);
    // The record file itself begins at the first key frame.
    size_t key = 0;
    // Finds the first key frame that is left. From 60 frames 59 remain, the key frame is at index
    // 24, and the file is expected to hold the last 35.
    while (key < frames.size() && frames[key][4] != 'I')
        ++key;
    expect_frames(read_file(dir + "/p.dat"), frames, key, frames.size() - key, "resumed without a key frame");
}

TEST(DownloadByList, MendedStatuses)
{
    Device dev(sim());
    dev.recordings().make(kChannel, kBegin, 150, 2);
    const auto files = dev.recordings().files(kChannel);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    const std::string dir = temp_dir("download-mended");
    {
        SCOPED_TRACE("a drop in the second file");
        MediaFaults f;
        // Places the cut ten frames into the second file. The first is complete and reported OK,
        // while the second ends as failed instead of being resumed.
        f.drop_after_frames = int(files[0].count) + 10;
        dev.media_sessions().set_faults(f);
        ListDownload d;
        d.start(conn.handle, files, {dir + "/a.dat", dir + "/b.dat"});
        ASSERT_TRUE(d.p.wait_code(ZTNetMsgDownloadRecordClosed));
        EXPECT_EQ(d.p.codes(), (std::vector<uint32_t>{ZTNetMsgDownloadRecordOK, ZTNetMsgDownloadRecordFail,
                                                      ZTNetMsgDownloadRecordClosed}));
    }
    // Faults stay set on the device, so they are cleared before the next block, which expects an
    // undisturbed link.
    dev.media_sessions().set_faults({});
    {
        SCOPED_TRACE("a target without an extension");
        ListDownload d;
        d.start(conn.handle, files, {dir + "/noext", dir + "/b.dat"});
        ASSERT_TRUE(d.p.wait_code(ZTNetMsgDownloadRecordClosed));
        // The target that cannot be stored ends the whole list: no OK follows for the second file,
        // although its path is good.
        EXPECT_EQ(d.p.codes(), (std::vector<uint32_t>{ZTNetMsgDownloadRecordStoreFail, ZTNetMsgDownloadRecordFail,
                                                      ZTNetMsgDownloadRecordClosed}));
    }
    {
        SCOPED_TRACE("a refusal");
        MediaFaults f;
        f.download_result = 50;
        dev.media_sessions().set_faults(f);
        ListDownload d;
        d.start(conn.handle, files, {dir + "/c.dat", dir + "/d.dat"});
        ASSERT_TRUE(d.p.wait_code(ZTNetMsgDownloadRecordClosed));
        auto codes = d.p.codes();
        ASSERT_FALSE(codes.empty());
        // The device's refusal is reported first under its own code, then come the failure and the
        // end mark.
        EXPECT_EQ(codes, (std::vector<uint32_t>{ZTNetMsgNoPlaybackAuth, ZTNetMsgDownloadRecordFail,
                                                ZTNetMsgDownloadRecordClosed}));
        EXPECT_NE(::access((dir + "/c.dat").c_str(), F_OK), 0) << "a refused download makes no file";
    }
    // Stopping nothing must be harmless, both through a pointer to a null handle and, for
    // pictures, through a null pointer.
    void* none = nullptr;
    ZTNetStopDownloadRecord(&none);
    ZTNetStopDownloadFile(&none);
    ZTNetStopDownloadPicture(nullptr);
    ZTNetDownloadRecordParamEx empty;
    std::memset(&empty, 0, sizeof empty);
    EXPECT_EQ(ZTNetStartDownloadRecordEx(conn.handle, &empty), nullptr) << "no list";
}

namespace {

// The constructor only fills in the request. The test calls the start function itself and stores
// the handle in h, so it can change rec first; the destructor stops whatever handle h holds while
// p still exists.
struct TimeDownload {
    Progress p;
    void* h = nullptr;
    ZTNetDownloadByTimeParam rec;
    TimeDownload(const std::string& path, uint64_t begin, uint64_t end, int max_mib, uint64_t expected = 0)
    {
        std::memset(&rec, 0, sizeof rec);
        rec.channel = kChannel;
        rec.record_type = 0xFF;
        rec.begin = dt(begin);
        rec.end = dt(end);
        // snprintf cuts a path that is too long for the field and always ends it with a
        // terminator.
        std::snprintf(rec.path, sizeof rec.path, "%s", path.c_str());
        rec.end_marks = 1;
        rec.expected_size = expected;
        rec.status_callback = &Progress::on_status;
        rec.json_status_callback = &Progress::on_text;
        rec.user = &p;
        rec.max_file_mib = max_mib;
    }
    ~TimeDownload() { ZTNetStopDownloadFile(&h); }
};

// Splits the listing at line ends. A last line without one is still taken, empty lines are
// skipped, and an empty directory gives an empty list.
std::vector<std::string> files_in(const std::string& dir)
{
    std::string out = zt_test::command_output("ls -1 " + quote(dir));
    std::vector<std::string> v;
    size_t a = 0;
    while (a < out.size()) {
        size_t b = out.find('\n', a);
        if (b == std::string::npos)
            b = out.size();
        if (b > a)
            v.push_back(out.substr(a, b - a));
        a = b + 1;
    }
    return v;
}

} // namespace

TEST(DownloadByTime, PartsAtTheMaximumSizeTogetherAreTheSpan)
{
    auto cfg = sim();
    // A larger picture than in the other tests, so that the recording passes the 2 MiB needed
    // below.
    cfg.width = 640;
    cfg.height = 360;
    Device dev(cfg);
    dev.recordings().make(kChannel, kBegin, 4000, 1);
    const auto frames = dev.recordings().frames(kChannel);
    uint64_t total = 0;
    for (auto& f : frames)
        total += f.size();
    // More than 2097152 bytes cannot fit into two parts of 1 MiB, hence the three names expected
    // further down.
    ASSERT_GT(total, 2u * 1048576) << "enough for three parts of 1 MiB";
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    const std::string dir = temp_dir("download-time");
    // The span of 200 s is longer than the recording, 4000 frames at 25 a second or 160 s, so each
    // recorded frame belongs to it.
    TimeDownload d(dir + "/span.dat", kBegin, kBegin + 200000000ull, 1);
    d.h = ZTNetStartDownloadByTime(conn.handle, &d.rec);
    ASSERT_NE(d.h, nullptr);
    ASSERT_TRUE(d.p.wait_code(ZTNetMsgDownloadRecordClosed, 60s));
    ZTNetStopDownloadFile(&d.h);
    auto all = d.p.all();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().code, uint32_t(ZTNetMsgDownloadRecordPercent));
    EXPECT_EQ(all.front().value, 1u) << "the first part opened";
    int last = 0;
    for (auto& s : all)
        if (s.code == ZTNetMsgDownloadRecordPercent) {
            EXPECT_LE(s.value, 100u);
            // Equal values in a row are allowed here, unlike in the list download, where each
            // report has to be higher than the one before.
            EXPECT_GE(int(s.value), last);
            last = int(s.value);
        }
    EXPECT_EQ(d.p.codes(), (std::vector<uint32_t>{ZTNetMsgDownloadRecordClosed})) << "one end mark";

    auto names = files_in(dir);
    ASSERT_GE(names.size(), 3u);
    // Plain name order is time order: '.' sorts before '_', which puts the undated part first, and
    // the dates in the other names are padded with zeros.
    std::sort(names.begin(), names.end());
    // "span.dat", then "span_YYYY-MM-DD_HH-MM-SS.dat" by the time of each part's first frame.
    ASSERT_EQ(names.front(), "span.dat");
    std::vector<Frame> joined;
    for (size_t i = 0; i < names.size(); ++i) {
        auto part = read_file(dir + "/" + names[i]);
        ASSERT_FALSE(part.empty()) << names[i];
        EXPECT_EQ(part.front().kind, 'I') << names[i] << " begins with a key frame";
        if (i > 0) {
            // Half a second is added so that the printed seconds are rounded to the nearest: a
            // first frame at 40.6 s gives 41 in the name, one at 40.4 s gives 40.
            const DateTime t = dt(part.front().time_us + 500000);
            char want[64];
            std::snprintf(want, sizeof want, "span_%04d-%02d-%02d_%02d-%02d-%02d.dat", t.year, t.month, t.day,
                          t.hour, t.minute, t.second);
            EXPECT_EQ(names[i], want);
        }
        joined.insert(joined.end(), part.begin(), part.end());
    }
    // Comparing the parts joined end to end shows that no frame is lost or doubled where one part
    // ends and the next begins.
    expect_frames(joined, frames, 0, frames.size(), "parts together");
}

TEST(DownloadByTime, StopsAtTheFirstKeyFrameAfterTheSpanAndResumesAfterDrops)
{
    Device dev(sim(LoginMode::SrpGcm));
    dev.recordings().make(kChannel, kBegin, 500, 1); // 20 s
    const auto frames = dev.recordings().frames(kChannel);
    MediaFaults f;
    // Sixty frames hold key frames at 0, 25 and 50. The last is 2 s in, so the resumed request
    // begins at 1 s.
    f.drop_after_frames = 60;
    dev.media_sessions().set_faults(f);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    const std::string dir = temp_dir("download-span");
    // Device and span: the device sends up to 8 s, the span limit is 5 s later.
    TimeDownload d(dir + "/s.dat", kBegin, kBegin + 2000000ull, 0);
    d.h = ZTNetStartDownloadByTime(conn.handle, &d.rec);
    ASSERT_TRUE(d.p.wait_code(ZTNetMsgDownloadRecordClosed));
    ZTNetStopDownloadFile(&d.h);
    auto got = read_file(dir + "/s.dat");
    ASSERT_FALSE(got.empty());
    for (size_t i = 1; i < got.size(); ++i)
        ASSERT_GT(got[i].time_us, got[i - 1].time_us) << "no frame twice, times rising";
    // The span ends 2 s in and the limit lies 5 s after that, hence 7 s.
    EXPECT_LE(got.back().time_us, kBegin + 7000000ull);
    auto sess = sessions_of(dev, 131);
    ASSERT_EQ(sess.size(), 2u);
    // 0 marks the short entries, where the download by file has 1 for its 48-byte ones. The head
    // of this request is 24 bytes long, so the begin time checked next is at 24 + 4.
    EXPECT_EQ(sess[1].open_payload[13], 0);
    // The resumed request begins one second before the last key frame written (2 s in).
    EXPECT_EQ(us_of(sess[1].open_payload.data() + 24 + 4), kBegin + 1000000ull);
}

// Each receive has its own time-out: a link whose bytes keep coming is
// read on however slowly a message arrives; a silent one is given up and
// resumed; after the sixth closure by the device the task ends, with
// nothing reported after it.
TEST(DownloadByTime, ASlowLinkCompletesASilentOneResumesTheSixthClosureEnds)
{
    struct Case {
        const char* name;
        MediaFaults faults;
        size_t sessions;  // download requests the device sees
        bool closes;      // ends with 290
    };
    // No faults at all, the yardstick for the three disturbed links.
    MediaFaults fast;
    MediaFaults silent;
    silent.stall_after_frames = 60;
    MediaFaults trickle;
    // Twelve bytes half a receive time-out apart: the message takes three
    // time-outs, no byte waits more than half of one.
    trickle.trickle_after_frames = 60;
    trickle.trickle_bytes = 12;
    // scaled_ms applies the test's time scale, so the pause shrinks together with the library's
    // own time-outs and keeps its relation to them.
    trickle.trickle_ms = int(zt::scaled_ms(2500));
    MediaFaults closures;
    closures.drop_after_frames = 30;
    // Makes the cut come again in each session, so that resuming never gets to the end and the
    // limit on closures is reached.
    closures.drop_every_time = true;
    const Case cases[] = {
        {"a fast download", fast, 1, true},
        {"a peer that goes silent", silent, 2, true},
        {"a trickling peer", trickle, 1, true},
        {"the device closes every time", closures, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device dev(sim());
        dev.recordings().make(kChannel, kBegin, 500, 1); // 20 s
        dev.media_sessions().set_faults(c.faults);
        const uint64_t end = kBegin + 18000000ull;
        // Counts the frames of the whole last second too, up to 999999 microseconds past the end.
        // With 25 frames a second and an end at 18 s these are the frames before 19 s, 475 in all.
        size_t in_span = 0;
        for (const Bytes& f : dev.recordings().frames(kChannel))
            if (u64_time(f) <= end + 999999)
                ++in_span;
        Connection conn(dev.port());
        ASSERT_TRUE(conn.wait_login());
        const std::string dir = temp_dir("download-link");
        TimeDownload d(dir + "/l.dat", kBegin, end, 0);
        d.h = ZTNetStartDownloadByTime(conn.handle, &d.rec);
        ASSERT_NE(d.h, nullptr);
        if (c.closes) {
            ASSERT_TRUE(d.p.wait_code(ZTNetMsgDownloadRecordClosed, 60s));
            // The task has reported its end but the handle has not been stopped, so it is still
            // known. Whether the task already counts as ended is left open here.
            EXPECT_NE(ZTNetDownloadFileEnded(d.h), -1);
        } else {
            ASSERT_TRUE(dev.media_sessions().wait([&](const auto& v) { return v.size() >= c.sessions; }, 60s));
            // The task ends by itself; whoever waits on it learns so.
            const auto until = std::chrono::steady_clock::now() + 30s;
            // This case gets no closing status to wait for, so the state is polled, for 30 s at
            // most. 1 means that the task has ended and the handle is still there.
            while (ZTNetDownloadFileEnded(d.h) != 1 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(20ms);
            EXPECT_EQ(ZTNetDownloadFileEnded(d.h), 1);
            // Time for a seventh request (one retry wait and more) or a
            // late status.
            std::this_thread::sleep_for(std::chrono::milliseconds(zt::scaled_ms(5000)));
            EXPECT_EQ(ZTNetDownloadFileEnded(d.h), 1);
        }
        ZTNetStopDownloadFile(&d.h);
        EXPECT_EQ(ZTNetDownloadFileEnded(d.h), -1) << "no handle after the stop";
        // Taken after the stop, so a status reported during the stop itself would show up too.
        EXPECT_EQ(d.p.codes(), c.closes ? std::vector<uint32_t>{ZTNetMsgDownloadRecordClosed}
                                        : std::vector<uint32_t>{})
            << "nothing after the last closure";
        // An exact count: a seventh request in the closing case, or a needless reconnection on the
        // trickling link, fails here.
        EXPECT_EQ(sessions_of(dev, 131).size(), c.sessions);
        if (c.faults.trickle_after_frames) {
            ASSERT_FALSE(sessions_of(dev, 131).empty());
            // Proves that the fault really took effect; otherwise the slow case would pass as just
            // another fast download.
            EXPECT_TRUE(sessions_of(dev, 131).front().trickled_by_fault);
        }
        const auto got = read_file(dir + "/l.dat");
        ASSERT_FALSE(got.empty());
        // A resumed request overlaps what is already written, so strictly rising times show that
        // the repeated frames were left out.
        for (size_t i = 1; i < got.size(); ++i)
            ASSERT_GT(got[i].time_us, got[i - 1].time_us) << "no frame twice";
        // One request: every frame of the span. A resumed one writes on
        // from the first key frame after the last one written.
        if (c.sessions == 1) {
            EXPECT_EQ(got.size(), in_span) << "every frame of the span";
        }
    }
}

TEST(DownloadByFile, ThreeFilesThenClosed)
{
    Device dev(sim());
    dev.recordings().make(kChannel, kBegin, 150, 3);
    const auto files = dev.recordings().files(kChannel);
    ASSERT_EQ(files.size(), 3u);
    Connection conn(dev.port());
    ASSERT_TRUE(conn.wait_login());
    const std::string dir = temp_dir("download-byfile");
    std::vector<NewRecordDetailRsp> entries;
    // Created with all three rows at once, so the rows lie next to each other and never move. That
    // is what lets the cast below present them as an array of 512-character paths.
    std::vector<std::array<char, 512>> targets(3);
    for (size_t i = 0; i < 3; ++i) {
        NewRecordDetailRsp e{};
        e.size = 48;
        e.begin = dt(files[i].begin_us);
        e.end = dt(files[i].end_us);
        e.file_size = uint32_t(files[i].size);
        e.record_id = files[i].record_id;
        e.disk_event_id = files[i].disk_event_id;
        entries.push_back(e);
        std::snprintf(targets[i].data(), 512, "%s/f%zu.mp4", dir.c_str(), i);
    }
    Progress p;
    ZTNetDownloadByFileParam rec;
    std::memset(&rec, 0, sizeof rec);
    rec.channel = kChannel;
    // Selects the 48-byte entry layout used above; the device sees it as the 1 at byte 13 of the
    // request.
    rec.entry_form = 2;
    rec.entries = entries.data();
    rec.targets = reinterpret_cast<const char(*)[512]>(targets.data());
    rec.count = 3;
    rec.status_callback = &Progress::on_status;
    rec.user = &p;
    void* h = ZTNetStartDownloadByFile(conn.handle, &rec);
    // Stops the download when a failed ASSERT leaves the test early. It is declared after p and
    // therefore runs before p is destroyed.
    StopGuard guard{&h, ZTNetStopDownloadFile};
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(p.wait_code(ZTNetMsgDownloadRecordClosed));
    ZTNetStopDownloadFile(&h);
    std::vector<Status> ends;
    for (auto& s : p.all())
        if (s.code != ZTNetMsgDownloadRecordPercent)
            ends.push_back(s);
    ASSERT_EQ(ends.size(), 4u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ends[i].code, uint32_t(ZTNetMsgDownloadRecordOK));
        // The index is the position of the file in the list. The closing status belongs to no
        // single file and carries 0.
        EXPECT_EQ(ends[i].index, i);
    }
    EXPECT_EQ(ends[3].code, uint32_t(ZTNetMsgDownloadRecordClosed));
    EXPECT_EQ(ends[3].index, 0u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ffprobe_packets(targets[i].data()), int(files[i].count)) << i;
    auto sess = sessions_of(dev, 131);
    ASSERT_EQ(sess.size(), 1u);
    EXPECT_EQ(sess[0].open_payload[13], 1) << "48-byte entries";
    // 24 bytes of head and three entries of 48 make 168.
    EXPECT_EQ(sess[0].open_payload.size(), 24u + 3 * 48);
    // Copies of a request that has just worked, each with one field spoiled, so the refusal can
    // only come from that field.
    ZTNetDownloadByFileParam bad = rec;
    bad.entry_form = 3;
    EXPECT_EQ(ZTNetStartDownloadByFile(conn.handle, &bad), nullptr);
    bad = rec;
    bad.count = 0;
    EXPECT_EQ(ZTNetStartDownloadByFile(conn.handle, &bad), nullptr);
}

TEST(DownloadByTime, OverTheStreamProtocol)
{
    Device dev(sim());
    dev.recordings().make(kChannel, kBegin, 250, 1);
    // Mask 2 selects the HTTP API, where the download runs over the stream protocol and reports
    // its end as JSON text.
    Connection conn(dev.port(), 2);
    ASSERT_TRUE(conn.wait_login());
    const std::string dir = temp_dir("download-http");
    TimeDownload d(dir + "/h.mp4", kBegin, kBegin + 9000000ull, 0);
    d.h = ZTNetStartDownloadByTime(conn.handle, &d.rec);
    ASSERT_NE(d.h, nullptr);
    ASSERT_TRUE(d.p.wait([&] {
        // Reads texts directly because wait() already holds the mutex.
        return std::count(d.p.texts.begin(), d.p.texts.end(), std::string("{\"status\":\"download close\"}")) == 1;
    }, 30s)) << [&] {
        // Built only when the wait has failed: gtest evaluates the streamed message on failure,
        // and the text then lists what did arrive.
        std::string t;
        for (auto& x : d.p.texts)
            t += x + "\n";
        return t;
    }();
    ZTNetStopDownloadFile(&d.h);
    auto texts = d.p.texts;
    auto ok = std::find(texts.begin(), texts.end(), std::string("{\"status\":\"download ok\"}"));
    ASSERT_NE(ok, texts.end());
    EXPECT_EQ(*(ok + 1), "{\"status\":\"download close\"}") << "in that order";
    // The span ends at 9 s, yet all 250 frames are expected: the last is 249 times 40 ms, or 9.96
    // s in, and still belongs to the final second.
    EXPECT_EQ(ffprobe_packets(dir + "/h.mp4"), 250);
}

TEST(DownloadByTime, AFailedKeyRequestWaitsBeforeTheNext)
{
    Device dev(sim());
    dev.recordings().make(kChannel, kBegin, 100, 1);
    Connection conn(dev.port(), 2);
    ASSERT_TRUE(conn.wait_login());
    zt_devsim::HttpFaults hf;
    // A well-formed answer with an empty key list. It is set after the login, which therefore runs
    // undisturbed.
    hf.bodies["/API/Web/Get_Private_Key"] = "{\"id_keys\":[]}";
    dev.set_http_faults(hf);
    // Requests made up to now, such as those of the login, are left out of the count below.
    const size_t before = dev.http_requests().size();
    const std::string dir = temp_dir("download-nokey");
    TimeDownload d(dir + "/k.dat", kBegin, kBegin + 3000000ull, 0);
    d.h = ZTNetStartDownloadByTime(conn.handle, &d.rec);
    ASSERT_NE(d.h, nullptr);
    std::this_thread::sleep_for(1500ms);
    ZTNetStopDownloadFile(&d.h);
    // 1 s between attempts (200 ms at the test's time scale), not at once.
    std::chrono::milliseconds gap;
    const size_t n = key_requests(dev, before, gap);
    EXPECT_GE(n, 2u);
    // At 200 ms between attempts, 1500 ms hold about eight. A loop without a pause would go far
    // beyond nine, and at least two are needed for there to be a gap to measure.
    EXPECT_LE(n, 9u);
    // Ten milliseconds below the nominal 200, to allow for timer inaccuracy.
    EXPECT_GE(gap.count(), 190);
}

TEST(DownloadByTime, OverTheStreamProtocolResumesAfterTheStreamClosed)
{
    Device dev(sim());
    dev.recordings().make(kChannel, kBegin, 250, 1);
    const auto frames = dev.recordings().frames(kChannel);
    zt_devsim::RecordingFaults f;
    // Cuts a stream after 80 frames, about 3.2 s into the 10 s recording, so the download cannot
    // finish with the first one.
    f.close_after_frames = 80;
    dev.recordings().set_faults(f);
    Connection conn(dev.port(), 2);
    ASSERT_TRUE(conn.wait_login());
    const std::string dir = temp_dir("download-http-resume");
    TimeDownload d(dir + "/r.dat", kBegin, kBegin + 9000000ull, 0);
    d.h = ZTNetStartDownloadByTime(conn.handle, &d.rec);
    ASSERT_NE(d.h, nullptr);
    // Once the first stream was cut, later ones run whole.
    ASSERT_TRUE(dev.recordings().wait([&] { return dev.recordings().opens().size() >= 2; }, 20s));
    // The fault would otherwise go on cutting streams after 80 frames. Clearing it once a second
    // open has been seen lets the download run to its end.
    dev.recordings().set_faults({});
    ASSERT_TRUE(d.p.wait([&] {
        return std::count(d.p.texts.begin(), d.p.texts.end(), std::string("{\"status\":\"download close\"}")) == 1;
    }, 30s));
    ZTNetStopDownloadFile(&d.h);
    auto got = read_file(dir + "/r.dat");
    ASSERT_FALSE(got.empty());
    for (size_t i = 1; i < got.size(); ++i)
        ASSERT_GT(got[i].time_us, got[i - 1].time_us) << "no frame twice";
    // The last frame in the file is the last one recorded, so the resumed stream went on to the
    // end of the span.
    EXPECT_EQ(got.back().number, frame_of(frames.back().data(), frames.back().size()).number);
    int keys = 0;
    for (const auto& r : dev.http_requests())
        keys += r.target == "/API/Web/Get_Private_Key";
    EXPECT_GE(keys, 2) << "a new key for the resumed stream";
}

// Over the stream protocol the numeric callback, the one every caller
// supplies, hears the progress and the end as on the private protocol:
// rising percentages, then 291 and 290, with or without a JSON callback.
TEST(DownloadOverTheStreamProtocol, ProgressAndTheEndReachTheNumericCallback)
{
    Device dev(sim());
    dev.recordings().make(kChannel, kBegin, 250, 1);
    const auto files = dev.recordings().files(kChannel);
    ASSERT_EQ(files.size(), 1u);
    Connection conn(dev.port(), 2);
    ASSERT_TRUE(conn.wait_login());
    const std::string dir = temp_dir("download-http-numeric");
    struct Case {
        const char* what;
        bool by_file;
        bool json;
    } cases[] = {{"by time, numeric callback only", false, false}, {"by file, both callbacks", true, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes to a path of its own, so the packet count of one cannot be met by a
        // file left from the other.
        const std::string path = dir + "/n" + std::to_string(n++) + ".mp4";
        Progress p;
        void* h = nullptr;
        NewRecordDetailRsp e{};
        std::array<char, 512> target{};
        std::snprintf(target.data(), target.size(), "%s", path.c_str());
        if (c.by_file) {
            e.size = 48;
            e.begin = dt(files[0].begin_us);
            e.end = dt(files[0].end_us);
            e.record_type = files[0].record_type;
            e.file_size = uint32_t(files[0].size);
            e.record_id = files[0].record_id;
            e.disk_event_id = files[0].disk_event_id;
            ZTNetDownloadByFileParam rec;
            std::memset(&rec, 0, sizeof rec);
            rec.channel = kChannel;
            rec.entry_form = 2;
            rec.entries = &e;
            // A single 512-character row, handed over as a list of one path.
            rec.targets = reinterpret_cast<const char(*)[512]>(target.data());
            rec.count = 1;
            rec.status_callback = &Progress::on_status;
            rec.json_status_callback = c.json ? &Progress::on_text : nullptr;
            rec.user = &p;
            h = ZTNetStartDownloadByFile(conn.handle, &rec);
        } else {
            // Used only for its filled-in request. Its own h stays null, so leaving the block
            // stops nothing; the started handle goes to the outer h, and user is pointed at the
            // outer p, which outlives d.
            TimeDownload d(path, kBegin, kBegin + 9000000ull, 0, files[0].size);
            d.rec.json_status_callback = c.json ? &Progress::on_text : nullptr;
            d.rec.user = &p;
            h = ZTNetStartDownloadByTime(conn.handle, &d.rec);
        }
        StopGuard guard{&h, ZTNetStopDownloadFile};
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(p.wait_code(ZTNetMsgDownloadRecordClosed)) << ::testing::PrintToString(p.codes());
        ZTNetStopDownloadFile(&h);
        // Here a download by time reports OK before the end mark, whereas over the private
        // protocol the end mark comes alone.
        EXPECT_EQ(p.codes(), (std::vector<uint32_t>{ZTNetMsgDownloadRecordOK, ZTNetMsgDownloadRecordClosed}));
        int last = 0, percents = 0;
        for (const Status& s : p.all())
            if (s.code == ZTNetMsgDownloadRecordPercent) {
                ++percents;
                // Counting starts from 0, so the first report has to be at least 1 and no value
                // may come twice.
                EXPECT_GT(int(s.value), last) << "rising";
                EXPECT_LE(s.value, 100u);
                last = int(s.value);
                EXPECT_EQ(s.index, 0u);
            }
        EXPECT_GE(percents, 1);
        if (c.json)
            EXPECT_EQ(std::count(p.texts.begin(), p.texts.end(), std::string("{\"status\":\"download close\"}")), 1);
        EXPECT_EQ(ffprobe_packets(path), 250)
            << zt_test::command_output("ls -l " + quote(path) + "; ffprobe -v error " + quote(path) + " 2>&1");
    }
}
