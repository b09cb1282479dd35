/*
 * What a face device's library and comparison answers can be made to do for
 * the pictures picked from its snapped faces:
 *
 * - the next library face an "AI_addFaces" makes gets a given id (above
 *   2^31 on request); the face is kept with the picture sent;
 * - the extra-picture answer ("AI_getExtraFaces") reports a "Count" above
 *   the length of its "ExtFaceInfo" array;
 * - a face search compared against a stored comparison picture that shows
 *   a snapped stranger keeps that stranger's snapped faces (face_snapped.h
 *   does so for library persons).
 * A late answer is FaceFault::Late (face_api.h); short pages are
 * set_snapped_page_limit (face_snapped.h); refused items
 * set_face_item_failure (face_library.h).
 */
#pragma once

#include <cstdint>
#include <string>

namespace zt_devsim {

class FaceApi;

// The id the next added library face gets; later ones count on from it.
void set_next_face_id(FaceApi& api, int64_t id);
// The extra-picture answer's "Count" exceeds its array by `over` (0: exact).
void set_extra_count_over(FaceApi& api, int over);
// After each face add, modify, removal or group change the library's faces
// go to this file as {"faces": [{"Id", "GrpId", "Name", "Image1"}...]}
// (empty: nowhere); written at once.
void set_library_file(FaceApi& api, const std::string& path);

} // namespace zt_devsim
