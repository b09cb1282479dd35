// The people-counting statistics and the group maps of the AI recorder
// (face_scene_stats.cpp), answered from face_scene.cpp under the API's lock.
#pragma once

#include "face_scene_impl.h"

#include <json/json.h>

namespace zt_devsim {

// Statistics/Set: "Channels" and "Groups" with their "Num" buckets for the
// report kind and date asked; today from the live hours, other days from a
// pattern fixed per channel and date, days to come empty.
void scene_statistics(const SceneState& s, const Json::Value& data, Json::Value& out);
// MapConfig/Get and MapConfig/Set of one group; false when the group is not
// the scene's.
bool scene_map_get(SceneState& s, const Json::Value& data, Json::Value& out);
bool scene_map_set(SceneState& s, const Json::Value& data);

} // namespace zt_devsim
