/*
 * Makes the test clips by running the ffmpeg tool on generated filter graphs and cutting the
 * encoded stream into one unit per picture. The two public clip makers settle rate and group,
 * build a graph and a file stem from the parameters, and pass both to a shared encoder step. That
 * step looks in a map kept for the process, then on disk, and encodes when neither has the clip.
 * The stem is the cache key, so a change to a graph or to encoder options needs a new stem, or old
 * files are reused. A failure gives null and is not remembered, so a later call tries again.
 */
#include "media.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace zt_devsim {

namespace {

// An empty file counts as missing, so it is made again instead of being read as a clip.
bool file_exists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && st.st_size > 0;
}

Bytes read_all(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void make_dirs(const std::string& path)
{
    // Creates each parent in turn, "/a" and then "/a/b"; starting at 1 skips the leading slash.
    // Results are ignored because the folders usually exist, and a real failure shows when ffmpeg
    // cannot write its file.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), 0755);
}

// Runs ffmpeg into a temporary name and renames it into place, so parallel
// simulators never read half a file.
bool cached(const std::string& target, const std::string& args)
{
    if (file_exists(target))
        return true;
    // The temporary file lies beside the target because rename replaces a file in one step just
    // within one file system. Its ending tells ffmpeg nothing about the format, so args must name
    // it with -f.
    std::string tmp = target + ".tmp" + std::to_string(::getpid());
    // The shell sees args as they are, so callers quote their own graphs. Input comes from
    // /dev/null, which keeps ffmpeg from reading the simulator's terminal.
    std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " '" + tmp + "' </dev/null";
    if (std::system(cmd.c_str()) != 0 || !file_exists(tmp)) {
        ::unlink(tmp.c_str());
        return false;
    }
    return ::rename(tmp.c_str(), target.c_str()) == 0;
}

} // namespace

std::string media_cache_dir(const std::string& configured)
{
    // A configured folder is used as given, while the environment choices get "/zt_devsim" added.
    // Without any of the variables the result is "/tmp/.cache/zt_devsim".
    std::string d = configured;
    if (d.empty()) {
        const char* e = std::getenv("ZT_TEST_CACHE_DIR");
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        if (e && *e) {
            d = e;
        } else if (xdg && *xdg == '/') {
            d = xdg; // a relative one counts as unset
        } else {
            const char* home = std::getenv("HOME");
            d = std::string(home && *home ? home : "/tmp") + "/.cache";
        }
        d += "/zt_devsim";
    }
    make_dirs(d);
    return d;
}

// Finds all NAL units first, then groups them: parameter sets and other leading units stay with
// the picture after them. SPS, PPS, IDR, P gives two units, the first holding three NAL units.
// Each slice unit counts as a whole picture, so the stream must have one slice per picture.
// Results are appended to units and key, which stay the same length.
void split_access_units(const Bytes& es, bool h265, std::vector<Bytes>& units, std::vector<bool>& key)
{
    // NAL unit starts (offset of the start code) and their types.
    struct Nal { size_t at; int type; };
    std::vector<Nal> nals;
    for (size_t i = 0; i + 3 < es.size(); ++i) {
        if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1) {
            // A zero before the three-byte start code belongs to the code, so it must not end up
            // as the last byte of the NAL unit before.
            size_t at = (i > 0 && es[i - 1] == 0) ? i - 1 : i;
            // H.264 keeps the type in the low five bits (0x65 gives 5), H.265 in the six bits
            // above the lowest (0x26 gives 19).
            int t = h265 ? (es[i + 3] >> 1) & 0x3F : es[i + 3] & 0x1F;
            nals.push_back({at, t});
            i += 2;
        }
    }
    Bytes cur;
    bool cur_has_pic = false, cur_key = false;
    auto flush = [&] {
        // Headers left at the end of the stream with no picture after them are dropped here.
        if (cur_has_pic) {
            units.push_back(cur);
            key.push_back(cur_key);
        }
        cur.clear();
        cur_has_pic = cur_key = false;
    };
    for (size_t n = 0; n < nals.size(); ++n) {
        size_t end = n + 1 < nals.size() ? nals[n + 1].at : es.size();
        const int t = nals[n].type;
        const bool vcl = h265 ? t < 32 : (t >= 1 && t <= 5);
        const bool suffix = h265 && (t == 40 || t == 38); // suffix SEI, filler: belong to the picture before
        if (!vcl && !suffix && cur_has_pic)
            flush();
        else if (vcl && cur_has_pic)
            flush();
        // Every unit behind a four-byte start code.
        size_t body = nals[n].at + (es[nals[n].at + 2] == 1 ? 3 : 4);
        static const uint8_t sc[4] = {0, 0, 0, 1};
        cur.insert(cur.end(), sc, sc + 4);
        cur.insert(cur.end(), es.begin() + long(body), es.begin() + long(end));
        if (vcl) {
            cur_has_pic = true;
            // Key pictures are the H.265 random access types 16 to 21 and the H.264 IDR type 5.
            cur_key = h265 ? (t >= 16 && t <= 21) : t == 5;
        }
    }
    flush();
}

namespace {

std::string quadrants_graph(const std::string& w, const std::string& h, const std::string& r)
{
    // The end of the graph has no label, so callers can add more boxes before naming it [q].
    return "color=c=red:s=" + w + "x" + h + ":r=" + r +
           ",drawbox=x=iw/2:y=0:w=iw/2:h=ih/2:color=lime:t=fill"
           ",drawbox=x=0:y=ih/2:w=iw/2:h=ih/2:color=blue:t=fill"
           ",drawbox=x=iw/2:y=ih/2:w=iw/2:h=ih/2:color=white:t=fill";
}

std::string moving_middle(uint16_t width, uint16_t height, const std::string& r)
{
    // Takes the [q] picture and lays a quarter-size pattern over its centre. Halving and doubling
    // makes the sizes even, as yuv420p wants: a width of 1900 gives 475, then 474.
    return "testsrc2=s=" + std::to_string(width / 4 / 2 * 2) + "x" + std::to_string(height / 4 / 2 * 2) +
           ":r=" + r + "[t];[q][t]overlay=x=(W-w)/2:y=(H-h)/2[out0]";
}

// Encodes graph once into the cache (file name stem given) and cuts it up;
// made once per file for the process.
std::shared_ptr<const Clip> encoded_clip(const std::string& stem, const std::string& graph, bool h265,
                                         uint16_t width, uint16_t height, int fps, int gop, int frames,
                                         const std::string& cache_dir, int kbps)
{
    static std::mutex mu;
    static std::map<std::string, std::shared_ptr<const Clip>> made;
    const std::string dir = media_cache_dir(cache_dir);
    const std::string name = dir + "/" + stem + (h265 ? ".hevc" : ".h264");
    {
        std::lock_guard<std::mutex> lk(mu);
        auto it = made.find(name);
        if (it != made.end())
            return it->second;
    }
    // Encoders of different clips run side by side (each writes a file of
    // its own and renames it into place).
    const std::string g = std::to_string(gop);
    std::string args = "-f lavfi -i '" + graph + "' -frames:v " + std::to_string(frames) +
                       " -pix_fmt yuv420p -threads 1 ";
    // The ceiling equals the target rate and the buffer holds two seconds of it: 2000 gives a
    // 4000k buffer. With 0 the encoder's own quality setting decides.
    const std::string rate = kbps ? " -b:v " + std::to_string(kbps) + "k -maxrate " + std::to_string(kbps) +
                                        "k -bufsize " + std::to_string(2 * kbps) + "k"
                                  : std::string();
    // Both encoders put a key frame exactly every gop pictures, with no B-frames, so pictures are
    // stored in display order. Repeated headers let a stream begin at any key frame.
    if (h265)
        args += "-c:v libx265 -preset veryfast" + rate +
                " -x265-params log-level=error:bframes=0:scenecut=0:open-gop=0:"
                "pools=1:frame-threads=1:repeat-headers=1:keyint=" + g + ":min-keyint=" + g + " -f hevc";
    else
        args += "-c:v libx264 -preset veryfast" + rate + " -bf 0 -g " + g + " -keyint_min " + g +
                " -sc_threshold 0 -x264-params repeat-headers=1 -f h264";
    if (!cached(name, args))
        return nullptr;
    auto clip = std::make_shared<Clip>();
    split_access_units(read_all(name), h265, clip->units, clip->key);
    // A clip must start with a key frame, as a decoder could not start on it otherwise.
    if (clip->units.empty() || !clip->key[0])
        return nullptr;
    clip->codec = h265 ? 7 : 1;
    clip->width = width;
    clip->height = height;
    clip->fps = fps;
    clip->gop = gop;
    const std::string audio = dir + "/tone_alaw_8000_4s.alaw";
    // All clips in a folder share this tone, 32000 bytes for four seconds. If it cannot be made,
    // the clip is still returned, with empty audio.
    if (cached(audio, "-f lavfi -i 'sine=frequency=440:sample_rate=8000' -t 4 -c:a pcm_alaw -f alaw"))
        clip->audio = read_all(audio);
    std::lock_guard<std::mutex> lk(mu);
    // If another thread stored the same clip meanwhile, emplace keeps that one and it is returned,
    // so callers share one object.
    return made.emplace(name, clip).first->second;
}

// Rate and group made valid; four seconds, a whole number of groups, so the
// loop restarts at a key frame.
int clip_frames(int& fps, int& gop)
{
    // The caller's values are changed too. The rate comes first because a missing group length
    // takes it over.
    if (fps < 1)
        fps = 25;
    if (gop < 1)
        gop = fps;
    // Rounds up to whole groups: 25 pictures a second with groups of 40 gives 100, then 3 groups,
    // so 120 frames.
    return ((4 * fps + gop - 1) / gop) * gop;
}

} // namespace

std::shared_ptr<const Clip> media_clip(bool h265, uint16_t width, uint16_t height, int fps, int gop,
                                       const std::string& cache_dir, int kbps)
{
    if (kbps < 0)
        kbps = 0;
    // This must come before the strings below, which need the corrected rate and group.
    const int frames = clip_frames(fps, gop);
    const std::string w = std::to_string(width), h = std::to_string(height), r = std::to_string(fps);
    // The defaults at 1280 x 720 in H.264 give "pattern_h264_1280x720_r25_g25_n100"; a bit rate
    // changes the first word and adds "_b" with the rate.
    const std::string stem = std::string(kbps ? "camera_" : "pattern_") + (h265 ? "h265_" : "h264_") + w + "x" + h +
                             "_r" + r + "_g" + std::to_string(gop) + "_n" + std::to_string(frames) +
                             (kbps ? "_b" + std::to_string(kbps) : std::string());
    const std::string graph = kbps ? "testsrc2=s=" + w + "x" + h + ":r=" + r + ",noise=alls=10:allf=t[out0]"
                                   : quadrants_graph(w, h, r) + "[q];" + moving_middle(width, height, r);
    return encoded_clip(stem, graph, h265, width, height, fps, gop, frames, cache_dir, kbps);
}

std::string stream_label_text(int channel, int stream_type)
{
    static const char* const kinds[] = {"MAIN", "SUB", "MOBILE", "STREAM3"};
    // Just the low two bits choose the name, so type 5 reads as SUB. The text has no colon, comma
    // or quote, so it needs no escaping in the graph.
    return "CH " + std::to_string(channel) + " " + kinds[stream_type & 3];
}

std::shared_ptr<const Clip> labelled_clip(bool h265, int channel, int stream_type, uint16_t width,
                                          uint16_t height, int fps, int gop, const std::string& cache_dir)
{
    const int frames = clip_frames(fps, gop);
    const std::string w = std::to_string(width), h = std::to_string(height), r = std::to_string(fps);
    // Ten bits, the channel's low eight and then two for the stream type, fill the cells between a
    // white first and a black last one. Channel 3 with type 1 is 13, binary 0000001101, so cells
    // 7, 8 and 10 are white as well.
    const unsigned code = (unsigned(channel & 0xFF) << 2) | unsigned(stream_type & 3);
    std::string graph = quadrants_graph(w, h, r);
    for (int k = 0; k < kLabelCells; ++k) {
        bool white;
        if (k == 0)
            white = true;
        else if (k == kLabelCells - 1)
            white = false;
        else
            white = (code >> (kLabelCells - 2 - k)) & 1;
        // Each cell is one pixel wider than its share so rounding leaves no gap; the next cell
        // then paints over the overlap.
        graph += ",drawbox=x=" + std::to_string(k) + "*iw/" + std::to_string(kLabelCells) +
                 ":y=0:w=iw/" + std::to_string(kLabelCells) + "+1:h=ih/8:color=" +
                 (white ? "white" : "black") + ":t=fill";
    }
    // The label for a person looking at a screenshot, inside the red quadrant
    // below the rows that pattern checks read.
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // Without the font just the text is missing, and the strip still identifies the stream. The
    // text ends at about 34% of the height, above the moving pattern that starts at 37.5%.
    if (file_exists(font))
        graph += ",drawtext=fontfile=" + std::string(font) + ":text=" + stream_label_text(channel, stream_type) +
                 ":fontcolor=black:fontsize=h/14:x=w/40:y=h*27/100";
    graph += "[q];" + moving_middle(width, height, r);
    const std::string stem = std::string("label_") + (h265 ? "h265_" : "h264_") + "c" + std::to_string(channel) +
                             "_s" + std::to_string(stream_type) + "_" + w + "x" + h + "_r" + r + "_g" +
                             std::to_string(gop) + "_n" + std::to_string(frames);
    return encoded_clip(stem, graph, h265, width, height, fps, gop, frames, cache_dir, 0);
}

} // namespace zt_devsim
