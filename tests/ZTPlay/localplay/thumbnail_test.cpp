// Thumbnails of local record files: one picture per requested time, the key
// frame each format's seek picks, never the same key frame twice in a row,
// and a stop that first serves every queued request.
#include "localplay_fixture.h"

using namespace lp_test;

namespace {

// Gathers what the picture callback delivers, as pairs of requested time and encoded picture
// bytes. The callback and the checks at the end both take the mutex before touching the list.
struct Thumbs {
    std::mutex m;
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> got;
    static void on_picture(void* data, int size, uint64_t time, void* user)
    {
        auto* t = static_cast<Thumbs*>(user);
        auto* p = static_cast<uint8_t*>(data);
        std::lock_guard<std::mutex> lock(t->m);
        // The bytes are copied, so the stored picture does not depend on the callback's buffer
        // after it returns.
        t->got.emplace_back(time, std::vector<uint8_t>(p, p + size));
    }
};

// ffmpeg's RGB pictures of an elementary stream.
std::vector<std::vector<uint8_t>> reference_rgb(const std::string& es, int w, int h)
{
    std::string out = es + ".rgb24";
    zt_test::cached_file(out, [&](const std::string& tmp) {
        return zt_test::run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 -f h264 -i " +
                                    zt_test::shell_quote(es) + " -f rawvideo -pix_fmt rgb24 " +
                                    zt_test::shell_quote(tmp));
    });
    std::vector<uint8_t> all = zt_test::read_file(out);
    std::vector<std::vector<uint8_t>> pics;
    const size_t n = size_t(w) * h * 3;
    // Only whole pictures are taken: at 160x120 each is 57600 bytes, and a shorter tail is
    // dropped.
    for (size_t pos = 0; pos + n <= all.size(); pos += n)
        pics.emplace_back(all.begin() + long(pos), all.begin() + long(pos + n));
    return pics;
}

std::vector<uint8_t> png_rgb(const std::vector<uint8_t>& png, const std::string& scratch)
{
    write_bytes(scratch + ".png", png);
    // The scratch names are reused for every picture, so -y is needed to overwrite the previous
    // files.
    zt_test::run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + zt_test::shell_quote(scratch + ".png") +
                         " -f rawvideo -pix_fmt rgb24 " + zt_test::shell_quote(scratch + ".rgb"));
    return zt_test::read_file(scratch + ".rgb");
}

// The reference picture closest to `rgb`, and how close.
int closest(const std::vector<std::vector<uint8_t>>& ref, const std::vector<uint8_t>& rgb, double& diff)
{
    int best = -1;
    diff = 1e9;
    for (size_t i = 0; i < ref.size(); ++i) {
        // A picture of another size cannot match. If none has the right size, the result is -1
        // with diff left at 1e9, which fails both of the caller's checks.
        if (ref[i].size() != rgb.size())
            continue;
        double s = 0;
        for (size_t k = 0; k < rgb.size(); ++k)
            s += std::abs(int(ref[i][k]) - int(rgb[k]));
        // The mean difference per colour byte, from 0 for identical pictures up to 255.
        s /= double(rgb.size());
        if (s < diff) {
            diff = s;
            best = int(i);
        }
    }
    return best;
}

} // namespace

TEST(Thumbnail, KeyFrameEachFormatPicksOncePerKeyFrame)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    const int w = 160, h = 120;
    zt_test::MediaSpec spec = zt_test::media_spec(zt_test::Codec::H264, w, h, 60, 10);
    const std::string es = zt_test::make_elementary_stream(spec);
    const uint64_t t0 = utc(2024, 6, 1, 12, 0, 0);
    Frames frames = stream_frames(spec, t0, {20});
    std::vector<std::vector<uint8_t>> ref = reference_rgb(es, w, h);
    // An index into the reference list serves as the frame number below, so there must be one
    // picture per frame.
    ASSERT_EQ(ref.size(), 60u);
    auto t = [&](int i) { return t0 + uint64_t(i) * 40000; };
    const std::vector<int> keys = {0, 10, 20, 30, 40, 50};
    // Request times: frame times, the same key frame twice, past the end.
    const std::vector<uint64_t> requests = {t(15), t(12), t(20), t(21), t(35), t(59), t(59) + 1000000, t(3)};

    ScratchDir dir;
    for (const char* ext : {"dat", "avi", "mp4"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir.path(std::string("thumbs.") + ext);
        ASSERT_TRUE(write_file(path, frames));
        // Which key frame each format's seek gives for a time.
        auto rule = [&](uint64_t time) {
            // For the request at frame 15, dat and avi give key frame 10 and mp4 gives 20. At
            // frame 20 exactly, dat and mp4 give 20, but avi's strict comparison gives 10.
            int pick = -1;
            for (int k : keys) {
                if (std::string(ext) == "dat" && t(k) <= time)
                    pick = k;
                if (std::string(ext) == "avi" && t(k) < time)
                    pick = k;
                // The first key frame at or after the time wins. Past frame 50 there is none, so
                // pick stays -1 and no picture is expected.
                if (std::string(ext) == "mp4" && t(k) >= time)
                    return k;
            }
            // A time at or before the first frame has no earlier key frame, so avi falls back to
            // frame 0.
            if (std::string(ext) == "avi" && pick < 0)
                pick = 0;
            return pick;
        };
        std::vector<std::pair<uint64_t, int>> want;
        int last = -1;
        for (uint64_t r : requests) {
            int k = rule(r);
            // A request without a key frame leaves last unchanged. For mp4 the eight requests pick
            // 20, 20, 20, 30, 40, none, none and 10, so four pictures are expected, for frames 15,
            // 21, 35 and 3. For dat and avi five are expected.
            if (k >= 0 && k != last) {
                want.emplace_back(r, k);
                last = k;
            }
        }

        ZTPLAY_HANDLE th = ZTPlayCreatePlayInstance(ZTPLAY_KIND_THUMBNAIL);
        ASSERT_NE(th, nullptr);
        PlayFileListEntryV1 e{};
        std::snprintf(e.path, sizeof e.path, "%s", path.c_str());
        ZTPlayNewOpenPlayFileListExParamV1 list{};
        list.entries = &e;
        list.count = 1;
        ASSERT_EQ(ZTPlayNewOpenPlayFileListExV1(th, &list), 0);
        Thumbs thumbs;
        ASSERT_EQ(ZTPlaySetCapturePictureCallback(th, 1, &Thumbs::on_picture, &thumbs), 0);
        ASSERT_EQ(ZTPlayStartPlay(th), 0);
        for (uint64_t r : requests)
            ASSERT_EQ(ZTPlaySetCurPlayedTime(th, r), 0);
        // The stop returns once every queued request has been served.
        ASSERT_EQ(ZTPlayStopPlay(th), 0);
        ZTPlayDestroyPlayInstance(th);

        std::lock_guard<std::mutex> lock(thumbs.m);
        std::string seen;
        for (auto& g : thumbs.got)
            seen += std::to_string((g.first - t0) / 40000) + " ";
        // Equal counts are asserted first because the loop below indexes both lists together.
        ASSERT_EQ(thumbs.got.size(), want.size()) << "pictures for the requests at frames " << seen;
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(thumbs.got[i].first, want[i].first) << "the requested time";
            double diff = 0;
            // Searching all 60 reference pictures, not just the expected one, makes a failure show
            // which frame was really delivered.
            int best = closest(ref, png_rgb(thumbs.got[i].second, dir.path("thumb")), diff);
            EXPECT_EQ(best, want[i].second);
            // The closest picture could still be a poor match, so the mean difference must also
            // stay under two levels.
            EXPECT_LT(diff, 2.0);
        }
    }
}
