// The fisheye channel of the simulated device: a square fisheye picture (an
// equirectangular test pattern through ffmpeg's v360 filter) as H.264, sent
// with the fisheye flag in every frame head.
#pragma once
#include "media.h"

namespace zt_devsim {

// Bit 13 of the frame head's 16-bit word at offset 38: a fisheye picture.
inline constexpr uint16_t kFisheyeFrameFlag = 0x2000;

// The filter graph of the fisheye picture, size x size pixels.
std::string fisheye_graph(uint16_t size, int fps);

// Made on first use per parameter set and kept for the process (cached on
// disk like the other clips); null when ffmpeg failed.
std::shared_ptr<const Clip> fisheye_clip(uint16_t size, int fps, int gop, const std::string& cache_dir);

} // namespace zt_devsim
