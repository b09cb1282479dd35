// The face library's state inside FaceApi::Impl, and its part of the answers.
#pragma once
#include "zt_devsim/face_library.h"

#include <json/json.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zt_devsim {

struct FaceLibraryState {
    std::map<int64_t, LibraryFace> faces;
    std::map<int64_t, ExtraFace> extras;
    int64_t next_face = 1001;
    int64_t next_extra = 1;
    // The ids the last "AI_searchAddedFaces" found; none ran: every face.
    bool searched = false;
    std::vector<int64_t> search;
    std::map<std::string, int> item_failures; // by operation
    std::map<int64_t, CompareFace> compares;
    int64_t next_compare = 900001;
    bool md5 = true;
    // The extra-picture answer's "Count" above its array by this many.
    int extra_count_over = 0;
    // Where the faces are written after each change (empty: nowhere).
    std::string file;
};

// Writes the library's faces to its file, when it has one (face_pick.h).
void write_library_file(FaceApi& api, const std::string& op);

// The operation of a request: its msgType, or the one of its path.
std::string face_operation(const std::string& path, const std::string& type);

} // namespace zt_devsim
