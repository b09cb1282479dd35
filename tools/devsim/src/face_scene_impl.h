// The state behind zt_devsim/face_scene.h (kept in the face API's state).
#pragma once

#include <json/json.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zt_devsim {

struct SceneCounter {
    int enter = 0, exit = 0;
    std::array<std::pair<int, int>, 24> hours{}; // enter, exit per hour of today
};

struct SceneGroup {
    int64_t id = 0;
    int obj_type = 1; // 1 persons, 2 vehicles
    int capacity = 10;
    std::vector<int> members;
    SceneCounter counter;
};

// A group's map as the client last saved it (or as the device made it).
struct SceneMap {
    int ref_width = 1920, ref_height = 1080;
    std::string image;                               // base64 picture
    std::vector<std::pair<int, Json::Value>> cams;   // channel id, XPos/YPos as received
    Json::Value last_set;                            // the last Set body's "data"
    bool made = false;
};

struct SceneState {
    std::vector<SceneCounter> channels;
    int channel_capacity = 20;
    // The occupancy board's settings: on, pictures stretched, seconds each.
    bool board = false;
    bool board_stretched = true;
    int board_seconds = 5;
    std::vector<SceneGroup> groups;
    // Counts reported in two entries, channels first, then groups.
    bool split_entries = false;
    // A day's statistics as elapsed hours rather than 24 wall-clock hours.
    bool elapsed_hours = false;
    // Listed scene pictures and their colour; 0: listed but missing.
    std::vector<std::pair<std::string, uint32_t>> pictures{
        {"entrance.jpg", 0x3a7bd5}, {"hall.jpg", 0xd59a3a}, {"lost.jpg", 0}};
    // Pictures the client added: name to the Base64 text it sent.
    std::map<std::string, std::string> added;
    // The stored configuration: "CH<n>" and "Group<n>" records (face_scene_config.cpp).
    Json::Value config_channels;
    Json::Value config_groups;
    // Group maps by group id, made on first Get.
    std::map<int64_t, SceneMap> maps;

    void configure(int channels, int groups);
    void step(unsigned round);
    void step_at(unsigned round, int hour);
};

// Config/Range and Config/Get data; Config/Set stores its data (false: malformed).
Json::Value scene_config_range(SceneState& s);
Json::Value scene_config_get(SceneState& s);
bool scene_config_set(SceneState& s, const Json::Value& data);

} // namespace zt_devsim
