// Record file speed against ffmpeg on the same input.
//
// A 1080p25 H.264 stream of about 4 Mbit/s and ten minutes (a ten-second
// libx264 clip repeated, made once and cached) is cut into frames and
// written through ZTPlayInputRecordFile to .mp4, .avi and .dat, against
// `ffmpeg -f h264 -framerate 25 -i same.h264 -c copy` to .mp4 and .avi in
// the same run, interleaved, best of three with a warm page cache. Then
// each file is read back (against `ffmpeg -i ours -c copy -f null -`),
// seeked 1000 times at random with one read each, and opened (beside the
// time ffprobe takes). ffmpeg's times are taken without its start (the
// same command stopped after its first frame, best of three, taken off),
// which our figures do not hold either; the whole runs are printed beside.
// Argument `part <minutes> [file]`: one long MP4 part with sound alone, its
// CPU per five minutes of media.
// Last line: one JSON object.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "RecordFile/RecordFileFactory.h"
#include "ZTPlay.h"
#include "zt_media_fixture.h"

using namespace zt_test;
using Clock = std::chrono::steady_clock;

namespace {

// The seconds times 25 give 250 pictures a clip, and 60 repeats make 600 s or 15000 pictures. Both
// numbers go into the cached file names through their product, so a changed length gets a file of
// its own.
constexpr int kClipSeconds = 10;
constexpr int kRepeats = 60; // ten minutes
constexpr int kRuns = 3;
constexpr int kSeeks = 1000;
// Time stamps count in microseconds from here: picture n carries kEpoch + n * 40000, so picture 25
// is exactly 1000000 later.
constexpr uint64_t kEpoch = 1700000000000000ull;

std::string cache()
{
    std::string d = env_or("ZT_BENCH_CACHE_DIR", "./bench-cache");
    ::mkdir(d.c_str(), 0755);
    return d;
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Encodes the short clip and joins copies of it with cat, which a raw Annex B stream allows
// because every key frame brings its parameter sets along (repeat-headers=1). The seconds in the
// name keep lengths apart: 30 minutes means 180 repeats and a name with 1800s. The bit rate in the
// name is plain text, so other encoder options need another name too.
std::string make_source(int repeats = kRepeats)
{
    std::string clip = cache() + "/testsrc2_1080p25_4M_" + std::to_string(kClipSeconds) + "s.h264";
    cached_file(clip, [&](const std::string& tmp) {
        // Without B frames (-bf 0) stream order is display order, which lets write_ours stamp the
        // pictures by simply counting them. The format is named with -f h264 because the output
        // path is whatever name the callback is handed.
        return run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -t " +
                           std::to_string(kClipSeconds) +
                           " -pix_fmt yuv420p -c:v libx264 -preset veryfast -b:v 4M -maxrate 4M -bufsize 8M -bf 0 -g 25"
                           " -x264-params repeat-headers=1 -f h264 " + shell_quote(tmp));
    });
    std::string full = cache() + "/testsrc2_1080p25_4M_" + std::to_string(kClipSeconds * repeats) + "s.h264";
    cached_file(full, [&](const std::string& tmp) {
        std::string cmd = "cat";
        for (int i = 0; i < repeats; ++i)
            cmd += " " + shell_quote(clip);
        return run_command(cmd + " > " + shell_quote(tmp));
    });
    return full;
}

// One access unit as a place in the mapped stream, start code included; nothing is copied. The key
// flag means that it holds an IDR slice.
struct Unit {
    size_t offset, length;
    bool key;
};

// Access units of an Annex B stream: a new one begins at a parameter set,
// SEI or delimiter after a slice, or at a slice that starts a picture.
std::vector<Unit> cut(const uint8_t* b, size_t n)
{
    std::vector<Unit> out;
    size_t start = 0;
    // have_slice and key describe the unit being gathered, and open says that a first unit has
    // begun. Bytes before the first starting NAL unit belong to no unit.
    bool have_slice = false, key = false, open = false;
    for (size_t i = 0; i + 4 < n;) {
        // Looks for the 1 that ends a 00 00 01 start code, which lets memchr skip long stretches
        // at once. The search leaves out the last byte of the stream, so b[at + 1] can be read for
        // any hit.
        const uint8_t* p = static_cast<const uint8_t*>(std::memchr(b + i, 1, n - i - 1));
        if (!p)
            break;
        size_t at = size_t(p - b);
        // A 1 without two zeros before it is ordinary data. The test at < 2 has to come first, as
        // it guards the two reads behind the hit; the last test guards b[at + 2] further down.
        if (at < 2 || b[at - 1] || b[at - 2] || at + 2 >= n) {
            i = at + 1;
            continue;
        }
        // A fourth byte of zero before the start code goes to the new unit, not to the tail of the
        // old one. With the 1 at 103, the unit starts at 100 if b[100] is zero, else at 101.
        size_t code = at >= 3 && b[at - 3] == 0 ? at - 3 : at - 2;
        // The low five bits of the NAL header are its type: 0x67 gives 7 (SPS), 0x65 gives 5 (IDR
        // slice), 0x41 gives 1 (other slice).
        int type = b[at + 1] & 0x1F;
        bool slice = type >= 1 && type <= 5;
        // A slice header opens with first_mb_in_slice in Exp-Golomb code, where zero is the single
        // bit 1. A set top bit thus means macroblock 0, the start of a picture; further slices of
        // the same picture have it clear. Types 6 to 9 are SEI, SPS, PPS and delimiter.
        bool starts = slice ? (b[at + 2] & 0x80) != 0 : (type >= 6 && type <= 9);
        // A new unit begins only once the current one holds a slice. In SPS, PPS, IDR, P the SPS
        // opens a unit, the PPS and the IDR slice stay in it because no slice came before them,
        // and the P slice closes it as a key unit.
        if (starts && (have_slice || !open)) {
            if (have_slice)
                out.push_back({start, code - start, key});
            start = code;
            open = true;
            have_slice = key = false;
        }
        if (slice) {
            have_slice = true;
            // One IDR slice marks the whole unit, and later slices cannot clear the mark.
            key = key || type == 5;
        }
        i = at + 1;
    }
    // No start code follows the last unit, so it runs to the end of the stream. Trailing headers
    // without a slice make no unit.
    if (have_slice)
        out.push_back({start, n - start, key});
    return out;
}

// A view of a mapped file; null data means that mapping failed. The mapping is kept until the
// process ends, so offsets from cut stay usable throughout.
struct Source {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

Source map_file(const std::string& path)
{
    Source s;
    int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return s;
    // The mapping outlives the descriptor, which can be closed at once. An empty file ends up as
    // null data too, since mmap refuses a length of zero.
    void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p != MAP_FAILED) {
        s.data = static_cast<const uint8_t*>(p);
        s.size = size_t(st.st_size);
    }
    return s;
}

// Seconds of wall time. The total runs from before the cutting to after the close, so close is a
// part of it and not to be added. The frames are the units cut, and stay 0 if the file could not
// be created.
struct WriteResult {
    double total = 0, close = 0;
    size_t frames = 0;
};

// Cuts the mapped stream into frames and writes them through the exports;
// with `sound`, 40 ms of A-law before each picture. `slices`: the CPU of
// each `slice_frames` pictures.
WriteResult write_ours(const Source& src, const std::string& path, bool sound = false,
                       std::vector<double>* slices = nullptr, size_t slice_frames = 0)
{
    WriteResult r;
    Clock::time_point t0 = Clock::now();
    std::vector<Unit> units = cut(src.data, src.size);
    void* f = ZTPlayCreateRecordFile(path.c_str());
    if (!f)
        return r;
    // 0xD5 is silence in A-law, and 320 one-byte samples at 8000 Hz last 40 ms, just one picture.
    // The payload stays as it is and only the header in front is rewritten for each packet. Both
    // buffers live outside the loop so that their memory is reused.
    std::vector<uint8_t> frame, audio(ZT_FRAME_HEAD_LEN + 320, 0xD5);
    int32_t number = 0;
    // std::clock counts the CPU time of the process, not wall time, so waiting for the disk does
    // not show in the slices.
    std::clock_t slice_start = std::clock();
    for (const Unit& u : units) {
        if (sound) {
            __ZT_FRAME_S__ a{};
            std::memcpy(a.Magic, ZT_FRAME_MAGIC, 4);
            a.FrameType = ZT_FRAME_KIND_A;
            a.Codec = ZT_ACODEC_PCMA;
            a.FrameNo = number;
            a.FrameSize = 320;
            // The sound takes the number and time of the picture written right after it, which
            // keeps the two tracks in step.
            a.Time = a.Pts = kEpoch + uint64_t(number) * 40000;
            a.AudioHead.SampleRate = 8000;
            a.AudioHead.Channels = 1;
            a.AudioHead.BitsPerSample = 16;
            a.AudioHead.PackLen = 320;
            std::memcpy(audio.data(), &a, sizeof a);
            ZTPlayInputRecordFile(f, reinterpret_cast<__ZT_FRAME_S__*>(audio.data()), int(audio.size()));
        }
        frame.resize(ZT_FRAME_HEAD_LEN + u.length);
        __ZT_FRAME_S__ h{};
        std::memcpy(h.Magic, ZT_FRAME_MAGIC, 4);
        h.FrameType = u.key ? 'I' : 'P';
        h.Codec = ZT_VCODEC_H264;
        h.FrameNo = number;
        h.FrameSize = uint32_t(u.length);
        h.Time = h.Pts = kEpoch + uint64_t(number) * 40000;
        h.VideoHead.Width = 1920;
        h.VideoHead.Height = 1080;
        h.VideoHead.FrameRate = 25;
        std::memcpy(frame.data(), &h, sizeof h);
        std::memcpy(frame.data() + ZT_FRAME_HEAD_LEN, src.data + u.offset, u.length);
        ZTPlayInputRecordFile(f, reinterpret_cast<__ZT_FRAME_S__*>(frame.data()), int(frame.size()));
        ++number;
        // slice_frames is tested before the modulo, so the default 0 switches slicing off instead
        // of dividing by zero. Full slices alone are stored: with 7500, pictures 7500 and 15000
        // each end one, and a shorter rest is left out.
        if (slices && slice_frames && size_t(number) % slice_frames == 0) {
            const std::clock_t now = std::clock();
            slices->push_back(double(now - slice_start) / CLOCKS_PER_SEC);
            slice_start = now;
        }
    }
    Clock::time_point c0 = Clock::now();
    ZTPlayDestroyRecordFile(f);
    r.close = seconds_since(c0);
    r.total = seconds_since(t0);
    r.frames = units.size();
    return r;
}

// Wall time of a whole command, its process start included; this is why main also times one-frame
// runs to take off. A failing command is reported on stderr and its time still returned.
double timed(const std::string& cmd)
{
    Clock::time_point t0 = Clock::now();
    if (!run_command(cmd))
        std::fprintf(stderr, "failed: %s\n", cmd.c_str());
    return seconds_since(t0);
}

// open and read are seconds from the same starting point, so read includes open. The seek figures
// are microseconds and cover the seek with the read after it.
struct ReadResult {
    double open = 0, read = 0, seek_mean_us = 0, seek_p99_us = 0;
    size_t frames = 0;
};

ReadResult read_ours(const std::string& path)
{
    ReadResult r;
    std::vector<uint8_t> buf(2097192);
    Clock::time_point t0 = Clock::now();
    CBaseRecordFile* f = zt_new_record_file(path.c_str());
    if (!f || f->Open(path.c_str(), true, nullptr, true, nullptr) != 0) {
        delete f;
        return r;
    }
    r.open = seconds_since(t0);
    // size is set back to the full buffer before every call, as ReadFrame gets it as a variable of
    // its own. Any result but 0 ends the loop.
    for (int size = int(buf.size()); f->ReadFrame(buf.data(), size) == 0; size = int(buf.size()))
        ++r.frames;
    r.read = seconds_since(t0);
    uint64_t begin = 0, end = 0;
    f->GetTimeRange(begin, end);
    // The fixed seed repeats the same draws in every run and for every format, so the seek figures
    // can be compared.
    std::mt19937_64 rng(7);
    std::vector<double> us;
    for (int i = 0; i < kSeeks; ++i) {
        // The remainder keeps t at or after begin and before end. An empty range uses begin
        // itself, which also avoids a modulo by zero.
        uint64_t t = begin + (end > begin ? rng() % (end - begin) : 0);
        Clock::time_point s0 = Clock::now();
        f->SeekByTime(t);
        int size = int(buf.size());
        f->ReadFrame(buf.data(), size);
        us.push_back(seconds_since(s0) * 1e6);
    }
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double v : us)
        sum += v;
    r.seek_mean_us = sum / double(us.size());
    // Of 1000 sorted values this takes index 990, leaving nine larger or equal ones above it.
    r.seek_p99_us = us[size_t(double(us.size()) * 0.99)];
    f->Close();
    delete f;
    return r;
}

// `part <minutes> [out.mp4]`: one long MP4 part alone, 1080p with A-law
// sound (its interim index rewritten each second of media), best of three:
// the CPU of each five minutes of media, first and last, and in all. The
// file is kept when named.
int long_part(int minutes, const char* keep)
{
    Source src = map_file(make_source(minutes * 60 / kClipSeconds));
    if (!src.data) {
        std::fprintf(stderr, "no source stream\n");
        return 1;
    }
    std::string dir = cache() + "/recordfile_part";
    if (!keep)
        ::mkdir(dir.c_str(), 0755);
    const std::string out = keep ? std::string(keep) : dir + "/part.mp4";
    // 7500 pictures, which is five minutes at 25 a second.
    const size_t slice = 5 * 60 * 25;
    double cpu = 1e9, first = 1e9, last = 1e9;
    size_t frames = 0;
    for (int run = 0; run < kRuns; ++run) {
        ::unlink(out.c_str());
        std::vector<double> slices;
        const std::clock_t c0 = std::clock();
        WriteResult w = write_ours(src, out, true, &slices, slice);
        // The lowest of the runs is kept. The first and last slices below get minima of their own,
        // so the three figures may stem from different runs.
        cpu = std::min(cpu, double(std::clock() - c0) / CLOCKS_PER_SEC);
        if (!slices.empty()) {
            first = std::min(first, slices.front());
            last = std::min(last, slices.back());
        }
        frames = w.frames;
    }
    if (!keep)
        run_command("rm -rf " + shell_quote(dir));
    std::printf("%d-minute .mp4 part with sound: %zu pictures, CPU %.2f s; per five minutes of media %.3f s first, "
                "%.3f s last\n",
                minutes, frames, cpu, first, last);
    std::printf("{\"part_minutes\":%d,\"frames\":%zu,\"cpu_s\":%.3f,\"cpu_s_first_5min\":%.3f,"
                "\"cpu_s_last_5min\":%.3f}\n",
                minutes, frames, cpu, first, last);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is no number counts as 0 and becomes 5 as well. Five minutes are 30 clips or 7500
    // pictures, hence one full slice that is both first and last.
    if (argc > 2 && std::strcmp(argv[1], "part") == 0)
        return long_part(std::max(5, std::atoi(argv[2])), argc > 3 ? argv[3] : nullptr); // a slice at least
    std::string source = make_source();
    Source src = map_file(source);
    if (!src.data) {
        std::fprintf(stderr, "no source stream\n");
        return 1;
    }
    std::string dir = cache() + "/recordfile_run";
    ::mkdir(dir.c_str(), 0755);
    // Warm the page cache with the source.
    volatile uint8_t sink = 0;
    // One read in every 4096 bytes touches each page of that size; the volatile sink keeps the
    // compiler from dropping the loop.
    for (size_t i = 0; i < src.size; i += 4096)
        sink = sink + src.data[i];

    const char* ours[] = {"mp4", "avi", "dat"};
    const char* theirs[] = {"mp4", "avi"};
    std::map<std::string, double> write, ffmpeg_write, ffmpeg_write_start;
    // The first run must store its time outright: indexing a map makes a missing entry 0, and a
    // minimum with that would stay 0.
    auto best = [](std::map<std::string, double>& m, const std::string& k, int run, double t) {
        m[k] = run ? std::min(m[k], t) : t;
    };
    double mp4_close = 1e9;
    size_t frames = 0;
    for (int run = 0; run < kRuns; ++run) {
        for (const char* ext : ours) {
            std::string out = dir + "/ours." + ext;
            ::unlink(out.c_str());
            WriteResult w = write_ours(src, out);
            frames = w.frames;
            write[ext] = run ? std::min(write[ext], w.total) : w.total;
            if (std::string(ext) == "mp4")
                mp4_close = std::min(mp4_close, w.close);
        }
        for (const char* ext : theirs) {
            std::string out = dir + "/ffmpeg." + ext;
            const std::string in = "ffmpeg -nostdin -v error -y -f h264 -framerate 25 -i " + shell_quote(source);
            best(ffmpeg_write, ext, run, timed(in + " -c copy " + shell_quote(out)));
            // Overwrites the full file just written with a one-frame one, which does no harm as
            // the reading rounds below use our files alone.
            best(ffmpeg_write_start, ext, run, timed(in + " -frames:v 1 -c copy " + shell_quote(out)));
        }
    }

    std::map<std::string, ReadResult> read;
    std::map<std::string, double> ffmpeg_read, ffmpeg_read_start, ffprobe_open;
    for (int run = 0; run < kRuns; ++run) {
        for (const char* ext : ours) {
            std::string file = dir + "/ours." + ext;
            ReadResult r = read_ours(file);
            // The result of the fastest read is taken whole, so its open and seek figures belong
            // to that same run and are not minima of their own.
            if (!run || r.read < read[ext].read)
                read[ext] = r;
            if (std::string(ext) == "dat")
                continue;
            const std::string in = "ffmpeg -nostdin -v error -i " + shell_quote(file);
            best(ffmpeg_read, ext, run, timed(in + " -c copy -f null -"));
            best(ffmpeg_read_start, ext, run, timed(in + " -frames:v 1 -c copy -f null -"));
            double p = timed("ffprobe -v error -show_format " + shell_quote(file) + " >/dev/null");
            ffprobe_open[ext] = run ? std::min(ffprobe_open[ext], p) : p;
        }
    }
    // The directory can go only now, as the read rounds above needed the files of the write
    // rounds.
    run_command("rm -rf " + shell_quote(dir));
    // ffmpeg's times without its start.
    std::map<std::string, double> ff_write, ff_read;
    for (const char* ext : theirs) {
        // A whole run of 1.80 s with a start of 0.05 s counts as 1.75 s. The floor keeps the
        // result above zero, as it divides in the ratios below, should noise make the start the
        // longer one.
        ff_write[ext] = std::max(1e-6, ffmpeg_write[ext] - ffmpeg_write_start[ext]);
        ff_read[ext] = std::max(1e-6, ffmpeg_read[ext] - ffmpeg_read_start[ext]);
    }

    for (const char* ext : ours)
        std::printf(".%s: write %.2f s, read %.2f s (%zu frames), open %.2f ms, seek+read mean %.0f us, p99 %.0f us\n", ext,
                    write[ext], read[ext].read, read[ext].frames, read[ext].open * 1e3, read[ext].seek_mean_us,
                    read[ext].seek_p99_us);
    for (const char* ext : theirs)
        std::printf("ffmpeg .%s without its start: write %.2f s (%.2f whole), read ours %.2f s (%.2f whole); "
                    "ffprobe %.1f ms\n",
                    ext, ff_write[ext], ffmpeg_write[ext], ff_read[ext], ffmpeg_read[ext], ffprobe_open[ext] * 1e3);
    std::printf("%zu frames written; mp4 close %.1f ms\n", frames, mp4_close * 1e3);

    // Ratios are our time over ffmpeg's time without its start, so below 1 means ours was faster;
    // .dat is set against ffmpeg's .mp4. The arguments must keep the order of the keys in the
    // format.
    std::printf("{\"frames\":%zu,\"write_s_mp4\":%.3f,\"write_s_avi\":%.3f,\"write_s_dat\":%.3f,"
                "\"ffmpeg_write_s_mp4\":%.3f,\"ffmpeg_write_s_avi\":%.3f,\"ffmpeg_whole_write_s_mp4\":%.3f,"
                "\"ffmpeg_whole_write_s_avi\":%.3f,\"ffmpeg_without_start\":true,"
                "\"ratio_mp4\":%.3f,\"ratio_avi\":%.3f,\"ratio_dat_vs_ffmpeg_mp4\":%.3f,\"mp4_close_ms\":%.1f,"
                "\"read_s_mp4\":%.3f,\"read_s_avi\":%.3f,\"read_s_dat\":%.3f,"
                "\"ffmpeg_read_s_mp4\":%.3f,\"ffmpeg_read_s_avi\":%.3f,\"ffmpeg_whole_read_s_mp4\":%.3f,"
                "\"ffmpeg_whole_read_s_avi\":%.3f,\"read_ratio_mp4\":%.3f,\"read_ratio_avi\":%.3f,"
                "\"seek_mean_us_mp4\":%.1f,\"seek_p99_us_mp4\":%.1f,\"seek_mean_us_avi\":%.1f,\"seek_p99_us_avi\":%.1f,"
                "\"seek_mean_us_dat\":%.1f,\"seek_p99_us_dat\":%.1f,"
                "\"open_ms_mp4\":%.2f,\"open_ms_avi\":%.2f,\"open_ms_dat\":%.2f,"
                "\"ffprobe_open_ms_mp4\":%.1f,\"ffprobe_open_ms_avi\":%.1f}\n",
                frames, write["mp4"], write["avi"], write["dat"], ff_write["mp4"], ff_write["avi"], ffmpeg_write["mp4"],
                ffmpeg_write["avi"], write["mp4"] / ff_write["mp4"], write["avi"] / ff_write["avi"],
                write["dat"] / ff_write["mp4"], mp4_close * 1e3, read["mp4"].read, read["avi"].read, read["dat"].read,
                ff_read["mp4"], ff_read["avi"], ffmpeg_read["mp4"], ffmpeg_read["avi"], read["mp4"].read / ff_read["mp4"],
                read["avi"].read / ff_read["avi"],
                read["mp4"].seek_mean_us, read["mp4"].seek_p99_us, read["avi"].seek_mean_us, read["avi"].seek_p99_us,
                read["dat"].seek_mean_us, read["dat"].seek_p99_us, read["mp4"].open * 1e3, read["avi"].open * 1e3,
                read["dat"].open * 1e3, ffprobe_open["mp4"] * 1e3, ffprobe_open["avi"] * 1e3);
    return 0;
}
