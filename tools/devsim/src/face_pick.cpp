// Knobs of the face library's answers for the snapped-face pick.
#include "zt_devsim/face_pick.h"

#include "face_api_impl.h"
#include "face_library_impl.h"

#include "json_text.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

namespace zt_devsim {

// Adjusts fields of the face library under the API's mutex and mirrors its faces to a JSON file
// once a path is set. Setting the path writes the file at once, by passing the writer an operation
// name that counts as a change. After that the writer acts only for the listed operations and
// while the path is not empty.
void set_next_face_id(FaceApi& api, int64_t id)
{
    std::lock_guard<std::mutex> lk(api.impl().mu);
    api.impl().library.next_face = id;
}

void set_extra_count_over(FaceApi& api, int over)
{
    std::lock_guard<std::mutex> lk(api.impl().mu);
    api.impl().library.extra_count_over = over;
}

void set_library_file(FaceApi& api, const std::string& path)
{
    {
        // The inner scope gives the mutex back before write_library_file takes it again;
        // std::mutex is not recursive.
        std::lock_guard<std::mutex> lk(api.impl().mu);
        api.impl().library.file = path;
    }
    write_library_file(api, "AI_addFaces");
}

void write_library_file(FaceApi& api, const std::string& op)
{
    static const char* const kChanges[] = {"AI_addFaces", "AI_modifyFaces", "AI_deleteFaces", "AI_changeGroup",
                                           "AI_deleteGroup"};
    if (std::find(std::begin(kChanges), std::end(kChanges), op) == std::end(kChanges))
        return;
    std::string file;
    {
        // Only the path is read under this lock, so it is not held during the slow file work.
        std::lock_guard<std::mutex> lk(api.impl().mu);
        file = api.impl().library.file;
    }
    if (file.empty())
        return;
    Json::Value faces(Json::arrayValue);
    for (const LibraryFace& f : library_faces(api)) {
        Json::Value o(Json::objectValue);
        o["Id"] = Json::Int64(f.id);
        o["GrpId"] = Json::Int64(f.group);
        o["Name"] = f.name;
        o["Image1"] = f.image;
        faces.append(o);
    }
    Json::Value all(Json::objectValue);
    all["faces"] = faces;
    // Whole or not at all: a reader never sees half a file.
    const std::string part = file + ".part";
    {
        // Leaving this scope flushes and closes the stream, so the rename moves a finished file.
        std::ofstream out(part, std::ios::trunc);
        out << json_text(all) << "\n";
    }
    std::rename(part.c_str(), file.c_str());
}

} // namespace zt_devsim
