/*
 * Produces a square fisheye test clip by running ffmpeg through the shell, and keeps the H.264
 * file in the media cache directory and the parsed clip in a map that lives as long as the
 * process. A request is looked up in the map first, then on disk, and is encoded when neither has
 * it; the file's bytes are then split into access units. One mutex is held for the whole call, so
 * a second caller waits while an encode runs.
 */
#include "fisheye.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace zt_devsim {

namespace {

// An empty file counts as not made, so it is encoded again.
bool made(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && st.st_size > 0;
}

} // namespace

std::string fisheye_graph(uint16_t size, int fps)
{
    const std::string s = std::to_string(size);
    // A grid over testsrc2 so the dewarping is easy to judge by eye.
    return "testsrc2=s=1024x512:r=" + std::to_string(fps) + ",drawgrid=w=32:h=32:t=3:c=white,v360=input=e:output=fisheye:w=" +
           s + ":h=" + s;
}

std::shared_ptr<const Clip> fisheye_clip(uint16_t size, int fps, int gop, const std::string& cache_dir)
{
    static std::mutex mu;
    static std::map<std::tuple<int, int, int>, std::shared_ptr<const Clip>> clips;
    std::lock_guard<std::mutex> lk(mu);
    if (fps < 1)
        fps = 25;
    if (gop < 1)
        gop = fps;
    // Built after the defaults are filled in, so fps 0 and fps 25 share one entry.
    auto k = std::make_tuple(int(size), fps, gop);
    auto it = clips.find(k);
    if (it != clips.end())
        return it->second;
    // Two seconds, a whole number of groups, so the loop restarts at a key frame.
    const int frames = ((2 * fps + gop - 1) / gop) * gop;
    const std::string g = std::to_string(gop);
    // The frame count is rounded up to whole groups: fps 25 and gop 30 give (50 + 29) / 30 = 2
    // groups, so 60 frames.
    const std::string name = media_cache_dir(cache_dir) + "/fisheye_h264_" + std::to_string(size) + "_r" +
                             std::to_string(fps) + "_g" + g + "_n" + std::to_string(frames) + ".h264";
    if (!made(name)) {
        // Into a temporary name first: parallel simulators never read half a file.
        const std::string tmp = name + ".tmp" + std::to_string(::getpid());
        const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i '" +
                                fisheye_graph(size, fps) + "' -frames:v " + std::to_string(frames) +
                                " -pix_fmt yuv420p -threads 1 -c:v libx264 -preset veryfast -bf 0 -g " + g +
                                " -keyint_min " + g + " -sc_threshold 0 -x264-params repeat-headers=1 -f h264 '" +
                                tmp + "' </dev/null";
        // The rename stays within one directory, so readers see either no file or a whole one.
        if (std::system(cmd.c_str()) != 0 || !made(tmp) || ::rename(tmp.c_str(), name.c_str()) != 0) {
            ::unlink(tmp.c_str());
            return nullptr;
        }
    }
    std::ifstream in(name, std::ios::binary);
    const Bytes es((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto clip = std::make_shared<Clip>();
    split_access_units(es, false, clip->units, clip->key);
    // A stream that does not open on a key frame is refused and not put in the map.
    if (clip->units.empty() || !clip->key[0])
        return nullptr;
    clip->codec = 1;
    clip->width = clip->height = size;
    clip->fps = fps;
    clip->gop = gop;
    clips[k] = clip;
    return clip;
}

} // namespace zt_devsim
