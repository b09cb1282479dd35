/*
 * The people-counting scenario of the simulated AI recorder, from the
 * device's view: counting channels and channel groups with their enter,
 * exit, stay and available counts and today's hourly buckets, answered under
 * "/API/AI/Scenario/CC/" (RealTime/Get and Set, Statistics/Set, Config/Range,
 * Config/Get, Config/Set, Config/ImageManage, MapConfig/Get and Set) and
 * pushed as report type 6. Statistics answer any report kind and date: today
 * from the live hours, earlier days from a pattern fixed per channel and date.
 */
#pragma once

#include <cstdint>
#include <string>

namespace zt_devsim {

class Device;
class FaceApi;

// Counting channels 0..channels-1 (persons) and `groups` groups; group 0
// holds every channel, group g > 0 holds channel g - 1 and counts vehicles
// with a small capacity, so it fills up. The default is 2 channels, 2 groups.
void scene_configure(FaceApi& api, int channels, int groups);
// The occupancy board's settings in the scene configuration: the board
// mode, pictures stretched (else their proportions kept), seconds each.
void scene_board(FaceApi& api, bool on, bool stretched, int seconds);
// The stored scene configuration as Config/Get's "data" (JSON text): twelve
// channels and eleven groups, replaced by each Config/Set.
std::string scene_config_text(FaceApi& api);
// One person (or vehicle) enters or leaves somewhere, by the round number;
// the counts and this hour's bucket follow.
void scene_step(FaceApi& api, unsigned round);
// Earlier hours of today get visitors too (from 07:00 up to the hour now),
// so that a day's table starts with a past; round goes on from its value.
void scene_fill_past_hours(FaceApi& api, unsigned& round);
// Counts replies and reports list the channels and the groups in two
// entries of "CCScenarioRTInfo", as some firmware does (default: one).
void scene_split_entries(FaceApi& api, bool split);
// Statistics send a day as its elapsed hours (23, 24 or 25 buckets) or as
// 24 wall-clock hours (the default; DeviceConfig::scene_elapsed_hours).
void scene_elapsed_hours(FaceApi& api, bool elapsed);
// {"CCScenarioRTInfo": [...]} of the counts now.
std::string scene_counts_report(FaceApi& api);
// A group's map as the device holds it: {"RefWidth", "RefHeight", "CamPos"
// as last received, "HasImage"}; empty for a group the scene lacks.
std::string scene_map_json(FaceApi& api, int64_t group);
// The counts now pushed as report type 6 on the alarm information sockets;
// with none open, the answer of the HTTP API's alarm poll (the latest counts
// replace counts not fetched yet). How many sockets took it.
int push_cc_report(Device& device);

} // namespace zt_devsim
