/*
 * The snapped faces and snapped objects a face device keeps, and their face
 * API requests:
 *
 * - "AI_searchSnapedFaces" / "AI_searchSnapedObjects": the records of the
 *   channels in "Chn" (empty: all) between "StartTime" and "EndTime" (text
 *   "yyyy-MM-dd hh:mm:ss" in the device's wall clock, like the records'
 *   times), faces also by the attribute arrays "Gender", "fAttrAge" (age
 *   bands 0 under 18 ... 6 51 and over), "MouthMask", "GlassesType",
 *   "Expression" (empty: any), objects by "Type" (empty: any). The answer
 *   holds "Count"; the result is kept as the device's current search, one
 *   for faces and one for objects.
 * - "AI_getSnapedFaces" / "AI_getSnapedObjects": "Count" records of the
 *   current search from "StartIndex", in time order; "SimpleInfo" 1 gives
 *   short records without pictures.
 * - "AI_getSnapedFacesById" / "AI_getSnapedObjectsById": the full records
 *   of "UUIds" (unknown ones left out), with their face ("FaceImage", when
 *   "WithFaceImage") or object picture ("ObjectImage", when
 *   "WithObjectImage"), the scene ("Background", when "WithBackgroud") and,
 *   for faces with "WithFeature", "Feature", "FtVersion" and "MD5".
 * - "AI_stopSearchSnapedFaces" / "AI_stopSearchSnapedObjects": the current
 *   search is dropped.
 * - A face search with comparison faces ("FaceInfo", "count" above 0) is a
 *   comparison: it keeps only the snapped faces whose person is one a
 *   compared face stands for (face_library.h: library_person, or the face
 *   picture of a snapped face of that person) at or above "Similarity";
 *   their records then carry "Similarity", "MatchedId", "Id" (the person)
 *   and the person's "GrpId".
 * - A face record ends its duration after its start ("EndTime"). Knobs:
 *   pages shorter than asked, face searches newest first.
 * Every picture is a small real JPEG made by ffmpeg, one colour per record
 * (a palette, so neighbouring records always differ).
 */
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace zt_devsim {

class Device;

struct SnappedFace {
    std::string uuid;
    int channel = 0;
    int64_t start = 0; // seconds, the device's wall clock written as UTC
    int gender = 0;    // 0 male, 1 female
    int age = 30;      // years
    int mask = 0;      // 0 none, 1 worn
    int glasses = 0;   // 0 none, 1 worn
    int expression = 0; // 0 plain, 1 smile, 2 laugh
    uint32_t colour = 0x808080;
    int64_t person = -1; // the library face this is, or -1
    int64_t person_group = 1;
    double similarity = 0; // how like that person the device finds it
    int64_t identity = -1;  // the scripted person shown, library or stranger (face_visitors.h)
    int64_t duration = 1;  // seconds from start to end
};

struct SnappedObject {
    std::string uuid;
    int channel = 0;
    int64_t start = 0;
    int type = 1; // 1 to 6: human or vehicle of the three detection functions
    uint32_t colour = 0x808080;
    int64_t snap_id = -1; // the record's "SnapId"; none while negative
};

// Spans of the device's wall clock [from, to).
using WallSpans = std::vector<std::pair<int64_t, int64_t>>;

// The wall clock of the device now (local time written as UTC).
int64_t device_wall_now(std::time_t now);
// Today's hours of the demo recordings (8:00, 12:30 and 19:15, each an hour)
// that have begun by now; when none has, the last hour up to now.
WallSpans todays_recording_hours(std::time_t now);

// count records spread evenly over the spans and round the channels, in time
// order, with attributes (or types) in turn.
std::vector<SnappedFace> make_snapped_faces(int channels, int count, const WallSpans& spans);
std::vector<SnappedObject> make_snapped_objects(int channels, int count, const WallSpans& spans);

// Every `every`-th face (from the first) becomes one of `people` in turn
// (library id and group), with a similarity from 60 to 99.
void assign_people(std::vector<SnappedFace>& faces, const std::vector<std::pair<int64_t, int64_t>>& people,
                   int every);

// Replace the device's snapped records (a face device's face API answers them).
void set_snapped_faces(Device& device, std::vector<SnappedFace> faces);
void set_snapped_objects(Device& device, std::vector<SnappedObject> objects);
// Faces the device will see: each is kept, and found, from the first face
// search after its start on the device's clock (set_snapped_faces drops
// those not seen yet).
void schedule_snapped_faces(Device& device, std::vector<SnappedFace> faces);
// Makes every palette picture now, so that the first pages answer fast.
void warm_snapped_pictures(Device& device);
// Pages of snapped faces hold at most `records` (0: as many as asked).
void set_snapped_page_limit(Device& device, int records);
// Searches list their faces newest first instead of in time order.
void set_snapped_newest_first(Device& device, bool on);
// Searches (faces and objects) answer this JSON text as their "Count" ("-1",
// "1e300", "\"12\""), whatever they found; empty: the count found.
void set_snapped_search_count(Device& device, const std::string& json_value);
// Age band of the search's "fAttrAge" for an age in years.
int snapped_age_band(int age);

} // namespace zt_devsim
