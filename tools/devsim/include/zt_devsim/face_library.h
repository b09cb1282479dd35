/*
 * The simulated face device's face library: its groups, the library faces
 * in them and the extra pictures of each face, as the face API reads and
 * changes them (over HTTP and the face session alike).
 *
 * Operations (by "msgType", or by path for bodies without one):
 * - groups: "AI_getGroupConfig" (all), "AI_addGroup" (new ids), "AI_modifyGroup"
 *   ("/API/AI/FDGroup/Modify"), "AI_deleteGroup" ("/API/AI/FDGroup/Remove",
 *   its faces go too), "AI_changeGroup" ("/API/AI/FDGroup/Change", faces moved);
 * - faces: "AI_addFaces", "AI_modifyFaces", "AI_deleteFaces";
 *   "AI_searchAddedFaces" (by group; remembered for "AI_getAddedFaces", which
 *   pages the last search, or every face when none ran), "AI_getAddedFacesId"
 *   ("FaceIds" of groups), "AI_getAddedFacesById" (records, "Image1" with
 *   "WithImage");
 * - extra pictures: "AI_getExtraFaces", "AI_addExtraFaces", "AI_deleteExtraFaces";
 * - comparison pictures: "AI_addCompareFaces" stores each picture of
 *   "FaceInfo" (ids from 900001) and answers, per picture at its position, a
 *   code in "Result" and in "FaceInfo" the stored face ("Id", "GrpId" 1,
 *   "MD5", "Image1"; "Id" -1 for a refused one).
 * Library records carry "MD5" (the device's digest text of the picture)
 * unless set_library_md5 turned it off.
 * Writes answer "Result" as an array with one code per item (reads a plain
 * 0); an item that fails changes nothing.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zt_devsim {

class FaceApi;

// Per-item result codes of the writes.
enum FaceItemCode {
    FaceItemOk = 0,
    FaceItemRefused = 1,     // the failure asked for (set_face_item_failure)
    FaceItemNotFound = 2,    // no such group, face or extra picture
    FaceItemBadPicture = 3,  // not a JPEG or PNG in base64
    FaceItemLimit = 4,       // too many extra pictures for the face, or groups
    FaceItemBadParameter = 5 // empty name, a group that may not be removed
};

struct LibraryFace {
    int64_t id = -1; // -1: the library gives the next id
    int64_t group = 2;
    std::string name;
    int sex = 0;
    int age = 30;
    std::string country{}, nation{}, native_place{}, id_code{}, job{}, phone{}, email{}, domicile{}, remark{};
    std::string image{}; // base64 JPEG or PNG
};

struct ExtraFace {
    int64_t id = -1;
    int64_t face_id = 0;
    std::string image; // base64
};

// The most extra pictures one face holds.
constexpr int kMaxExtraFaces = 10;

struct CompareFace {
    int64_t id = -1;
    std::string md5;
    std::string image;
};

// The digest text the device reports for a picture (base64 text).
std::string picture_md5(const std::string& image);
std::vector<CompareFace> compare_faces(const FaceApi& api);
void set_library_md5(FaceApi& api, bool on);
// The library face a compared face stands for: by its "MD5" or picture
// against the library, by a stored comparison picture's "Id", or by a library
// "Id"; -1 when none. `image` gets the picture to try further (the face's
// own, or the stored comparison picture's).
int64_t library_person(FaceApi& api, const std::string& md5, const std::string& image, int64_t id,
                       std::string* image_out);

// Adds a face as it is (no checks); its id, or the given one.
int64_t add_library_face(FaceApi& api, LibraryFace face);
std::vector<LibraryFace> library_faces(const FaceApi& api);
int64_t add_extra_face(FaceApi& api, int64_t face_id, std::string image);
std::vector<ExtraFace> extra_faces(const FaceApi& api, int64_t face_id);
// Every item of that operation (path or msgType) answers `code` (0: as usual).
void set_face_item_failure(FaceApi& api, const std::string& path_or_type, int code);
// The face session's answer to one request text, as the device's face
// parameter socket gives it (logged with transport "session"); empty when
// the request gets no answer.
std::string face_session_answer(FaceApi& api, const std::string& device, const std::string& text);
// `per_group` faces with names and pictures (one colour each, made by ffmpeg
// into cache_dir) in each of the groups 2 (ids from 1001, "Staff 1"...),
// 3 (from 2001, "Barred visitor"...) and 5 (from 5001, "Visitor 1"...); the
// first face of each group has one extra picture.
void seed_face_library(FaceApi& api, int per_group, const std::string& cache_dir);

} // namespace zt_devsim
