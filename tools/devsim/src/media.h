// Real media for the simulated streams: H.264 or H.265 made by the ffmpeg
// tool once (cached on disk), cut into access units, and G.711 A-law audio.
// The picture is a test pattern a reader can check: four coloured quadrants
// (red top left, green top right, blue bottom left, white bottom right)
// around a small moving pattern in the middle.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zt_devsim {

using Bytes = std::vector<uint8_t>;

struct Clip {
    std::vector<Bytes> units; // Annex B access units, one per frame
    std::vector<bool> key;
    uint8_t codec = 1;        // frame-head codec number: 1 H.264, 7 H.265
    uint16_t width = 0, height = 0;
    int fps = 25;
    int gop = 25;
    Bytes audio;              // A-law samples at 8000 Hz, looped
};

// Made on first use per parameter set and kept for the process; null when
// ffmpeg failed. h265 false: H.264.
// kbps above 0 makes a camera-like clip instead of the pattern: a moving
// test picture under noise in every frame, held to about that bit rate
// (what a decoder meets from a real camera, unlike the mostly still pattern).
std::shared_ptr<const Clip> media_clip(bool h265, uint16_t width, uint16_t height, int fps, int gop,
                                       const std::string& cache_dir, int kbps = 0);

// The same pattern labelled for one channel and stream type (the code strip
// and text of DeviceConfig::labelled_streams), H.264 or H.265.
constexpr int kLabelCells = 12;
std::shared_ptr<const Clip> labelled_clip(bool h265, int channel, int stream_type, uint16_t width,
                                          uint16_t height, int fps, int gop, const std::string& cache_dir);
std::string stream_label_text(int channel, int stream_type);

// Splits an Annex B stream into access units (one picture each).
void split_access_units(const Bytes& es, bool h265, std::vector<Bytes>& units, std::vector<bool>& key);

// Where the clips are cached: the given folder, else $ZT_TEST_CACHE_DIR, else
// ~/.cache/zt_devsim.
std::string media_cache_dir(const std::string& configured);

} // namespace zt_devsim
