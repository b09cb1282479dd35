/*
 * Repeat visitors of a face device: snapped faces of scripted persons (some
 * of them library faces), and the requests that find them again:
 *
 * - "AI_getSnapedFeaturesId": "UUIds" and "FtIds" (the record's position + 1
 *   in the device's store) of the current face search from "StartIndex",
 *   at most "Count".
 * - "AI_filterSnapedFaces": of the "FtIdSet"."UUIds" sent, those that show
 *   the person of "Filter"."UUId" at or above "Similarity" (the probe
 *   always), in time order, as "MatchedIds"; "Counting" 1 for a counted
 *   visit, 0 for one less than "MinInterval" seconds after the last counted
 *   one; "Count".
 * - "AI_matchAddedFaces": per UUId sent, the library face it shows at or
 *   above "Similarity", -1 for none ("FaceIds").
 * - A face search with "AlarmGroup" keeps the faces matched to a library
 *   face of those groups; "AI_getSnapedFaces" with "MatchedFaces" 1 gives
 *   "MatchedFaceId" (null when unmatched).
 */
#pragma once

#include "zt_devsim/face_snapped.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zt_devsim {

class Device;

// What a test can make the device get wrong.
struct VisitorKnobs {
    bool omit_probe = false;      // the filter's matches leave the probe out
    bool short_count = false;     // the filter's "Count" is one less than its matches
    bool no_ftids = false;        // feature pages without "FtIds"
    bool wrong_ftids = false;     // "FtIds" one shorter than "UUIds"
    bool wrong_face_ids = false;  // the match answers one "FaceIds" entry too few
    int page_limit = 0;           // record and feature pages hold at most this many (0: as asked)
};

// count snapped faces of `persons` scripted persons over the channels and
// spans, each person seen several times in turn; person k < library.size()
// is the library face library[k] (id, group). One picture colour per person.
std::vector<SnappedFace> make_visitor_faces(int channels, int count, int persons,
                                            const std::vector<std::pair<int64_t, int64_t>>& library,
                                            const WallSpans& spans);

void set_visitor_knobs(Device& device, VisitorKnobs knobs);

} // namespace zt_devsim
