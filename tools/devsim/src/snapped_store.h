// The snapped records a face device keeps (face_snapped.cpp), shared with
// the repeat-visitor answers (face_visitors.cpp).
#pragma once

#include "zt_devsim/face_api.h"
#include "zt_devsim/face_snapped.h"
#include "zt_devsim/face_visitors.h"

#include <json/json.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zt_devsim {

std::mutex& snapped_ffmpeg_mutex();
// Hues round the circle: neighbouring indexes never share a colour.
uint32_t snapped_palette_colour(size_t i);

struct SnappedStore {
    std::mutex mu;
    std::string cache_dir;
    std::vector<SnappedFace> faces;
    // Faces still to be seen (start after the device's clock), oldest first:
    // each joins `faces` at the first face search after its start.
    std::vector<SnappedFace> due;
    std::vector<SnappedObject> objects;
    std::unordered_map<std::string, size_t> face_at, object_at;
    std::vector<size_t> face_search, object_search; // indexes of the current searches
    bool face_compare = false; // the current face search is a comparison
    std::map<std::pair<uint32_t, int>, std::string> pictures; // (colour, width) -> base64
    VisitorKnobs knobs;
    bool newest_first = false; // face searches list their records newest first
    std::string search_count; // JSON text answered as a search's "Count" instead of its own (empty: its own)

    std::string picture(uint32_t colour, int w, int h)
    {
        {
            std::lock_guard<std::mutex> lk(mu);
            auto it = pictures.find({colour, w});
            if (it != pictures.end())
                return it->second;
        }
        std::string b64;
        {
            std::lock_guard<std::mutex> lk(snapped_ffmpeg_mutex());
            b64 = colour_jpeg_base64(colour, w, h, cache_dir);
        }
        std::lock_guard<std::mutex> lk(mu);
        if (!b64.empty())
            pictures[{colour, w}] = b64;
        return b64;
    }
};

class Device;
std::shared_ptr<SnappedStore> snapped_store_of(Device& device);

// The repeat-visitor requests (face_visitors.h); false for others.
bool answer_visitors(SnappedStore& store, const std::string& type, const Json::Value& data, Json::Value& out);

} // namespace zt_devsim
