// The pedestrian and vehicle, cross-counting and heat-map rules of the AI
// recorder ("/API/AI/Setup/PVD|CrossCount|HeatMap/*"), from the device's
// side: what each channel can do and what it runs at first. Channel 1
// counts over a line with its area, channel 2 runs a heat-map area and
// channel 3 a pedestrian and vehicle area; channel 2's counting line has a
// finer grid than its area, and channel 3 reports no counting extents.
#pragma once

#include "zt_devsim/face_api.h"

#include <json/json.h>

#include <string>

namespace zt_devsim {

// True for "PVD", "CrossCount" and "HeatMap".
bool counting_function(const std::string& fn);
// The range description of channel c (1-based) and its first settings.
Json::Value counting_range(const std::string& fn, int c);
Json::Value counting_first(const std::string& fn, int c);
// Zeroes the counting scene's counters of channel (1-based), as a Set
// with "reset_count" asks; locks the face API's state.
void counting_reset_scene(FaceApi::Impl& api, int channel);

} // namespace zt_devsim
