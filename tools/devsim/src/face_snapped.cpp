// The snapped faces and objects of a face device and their search requests.
#include "zt_devsim/face_snapped.h"
#include "zt_devsim/face_attendance.h"

#include "face_api_impl.h"
#include "snapped_store.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/face_library.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

namespace zt_devsim {

namespace {

// Sizes of their own, so the alarm pushes' pictures are other files.
constexpr int kFaceW = 100, kFaceH = 120, kSceneW = 240, kSceneH = 136;
constexpr int kPalette = 61; // prime: a page of 30 never repeats a colour

} // namespace

uint32_t snapped_palette_colour(size_t i)
{
    // Hues round the circle in steps of 7/61, full saturation, two brightnesses.
    const double h = double((i * 7) % kPalette) / kPalette * 6.0;
    const double v = i % 2 ? 0.9 : 0.65;
    const int sector = int(h);
    const double f = h - sector;
    const double p = 0.15 * v, q = v * (1 - 0.85 * f), t = v * (0.15 + 0.85 * f);
    double r = v, g = t, b = p;
    switch (sector % 6) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    return uint32_t(r * 255) << 16 | uint32_t(g * 255) << 8 | uint32_t(b * 255);
}

std::mutex& snapped_ffmpeg_mutex()
{
    // colour_jpeg_base64 names its temporary file by process: one maker at a time.
    static std::mutex m;
    return m;
}

namespace {

bool parse_wall(const Json::Value& v, int64_t& out)
{
    if (!v.isString())
        return false;
    std::tm t{};
    char tail = 0;
    if (std::sscanf(v.asCString(), "%d-%d-%d %d:%d:%d%c", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
                    &t.tm_sec, &tail) != 6)
        return false;
    if (t.tm_mon < 1 || t.tm_mon > 12 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 || t.tm_min > 59 ||
        t.tm_sec > 60)
        return false;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    out = int64_t(timegm(&t));
    return true;
}

// An array of small integers; a missing member is an empty array. False for anything else.
bool int_set(const Json::Value& v, std::vector<int>& out)
{
    out.clear();
    if (v.isNull())
        return true;
    if (!v.isArray())
        return false;
    for (const Json::Value& e : v) {
        if (!e.isInt())
            return false;
        out.push_back(e.asInt());
    }
    return true;
}

bool allowed(const std::vector<int>& set, int value)
{
    return set.empty() || std::find(set.begin(), set.end(), value) != set.end();
}

WallSpans usable(const WallSpans& spans)
{
    WallSpans out;
    for (auto s : spans)
        if (s.second > s.first)
            out.push_back(s);
    return out;
}

// Where the i-th of count records falls in the spans, spread evenly.
int64_t spread(const WallSpans& spans, int64_t total, int i, int count)
{
    int64_t off = count > 0 ? int64_t((__int128(total) * i) / count) : 0;
    for (const auto& s : spans) {
        if (off < s.second - s.first)
            return s.first + off;
        off -= s.second - s.first;
    }
    return spans.empty() ? 0 : spans.back().second - 1;
}

int64_t total_of(const WallSpans& spans)
{
    int64_t t = 0;
    for (const auto& s : spans)
        t += s.second - s.first;
    return t;
}

} // namespace


std::shared_ptr<SnappedStore> snapped_store_of(Device& device)
{
    FaceApi::Impl& api = device.face_api().impl();
    std::lock_guard<std::mutex> lk(api.mu);
    if (!api.snapped) {
        api.snapped = std::make_shared<SnappedStore>();
        api.snapped->cache_dir = device.config().media_cache_dir;
    }
    return api.snapped;
}

namespace {

Json::Value short_record(const std::string& uuid, int channel, int64_t start)
{
    Json::Value o(Json::objectValue);
    o["UUId"] = uuid;
    o["Chn"] = channel;
    o["StartTime"] = Json::Int64(start);
    o["EndTime"] = Json::Int64(start + 1);
    return o;
}

Json::Value face_record(SnappedStore& s, const SnappedFace& f, bool simple, const Json::Value& data)
{
    Json::Value o = short_record(f.uuid, f.channel, f.start);
    o["EndTime"] = Json::Int64(f.start + f.duration);
    if (data["MatchedFaces"].asInt() == 1)
        o["MatchedFaceId"] = f.person >= 0 ? Json::Value(Json::Int64(f.person)) : Json::Value(Json::nullValue);
    if (s.face_compare && f.person >= 0) {
        o["Similarity"] = f.similarity;
        o["MatchedId"] = Json::Int64(f.person);
    } else if (s.face_compare && f.identity >= 0) {
        o["Similarity"] = f.similarity; // a compared stranger
    }
    if (simple)
        return o;
    o["Gender"] = f.gender;
    o["fAttrAge"] = f.age;
    o["MouthMask"] = f.mask;
    o["GlassesType"] = f.glasses;
    o["Expression"] = f.expression;
    o["GrpId"] = 1; // nobody matched: "Stranger"
    o["Id"] = -1;
    if (s.face_compare && f.person >= 0) {
        o["GrpId"] = Json::Int64(f.person_group);
        o["Id"] = Json::Int64(f.person);
    }
    if (data["WithFaceImage"].asInt() == 1)
        o["FaceImage"] = s.picture(f.colour, kFaceW, kFaceH);
    if (data["WithBackgroud"].asInt() == 1)
        o["Background"] = s.picture(f.colour, kSceneW, kSceneH);
    if (data["WithFeature"].asInt() == 1) {
        o["Feature"] = "AAAAAAAAAAA=";
        o["FtVersion"] = "1.0";
        char md5[40];
        std::snprintf(md5, sizeof md5, "%032x", unsigned(std::hash<std::string>()(f.uuid)));
        o["MD5"] = md5;
    }
    return o;
}

Json::Value object_record(SnappedStore& s, const SnappedObject& r, bool simple, const Json::Value& data)
{
    Json::Value o = short_record(r.uuid, r.channel, r.start);
    o["Type"] = r.type;
    if (r.snap_id >= 0)
        o["SnapId"] = Json::Int64(r.snap_id);
    if (simple)
        return o;
    if (data["WithObjectImage"].asInt() == 1)
        o["ObjectImage"] = s.picture(r.colour, kFaceW, kFaceH);
    if (data["WithBackgroud"].asInt() == 1)
        o["Background"] = s.picture(r.colour, kSceneW, kSceneH);
    return o;
}

// The search's filters common to both kinds; false: a malformed request.
bool span_and_channels(const Json::Value& data, int64_t& from, int64_t& to, std::vector<int>& channels)
{
    return parse_wall(data["StartTime"], from) && parse_wall(data["EndTime"], to) && int_set(data["Chn"], channels);
}

} // namespace

int snapped_age_band(int age)
{
    if (age < 18)
        return 0;
    if (age <= 25)
        return 1;
    if (age <= 30)
        return 2;
    if (age <= 35)
        return 3;
    if (age <= 40)
        return 4;
    if (age <= 50)
        return 5;
    return 6;
}

namespace {

// The faces due by `wall` join the kept ones, in time order. Only a new face
// search calls it: it drops the current search's indexes anyway.
void take_due_faces(SnappedStore& s, int64_t wall)
{
    std::lock_guard<std::mutex> lk(s.mu);
    if (s.due.empty() || s.due.front().start > wall)
        return;
    const auto end = std::find_if(s.due.begin(), s.due.end(), [wall](const SnappedFace& f) { return f.start > wall; });
    const size_t kept = s.faces.size();
    s.faces.insert(s.faces.end(), s.due.begin(), end);
    s.due.erase(s.due.begin(), end);
    std::inplace_merge(s.faces.begin(), s.faces.begin() + long(kept), s.faces.end(),
                       [](const SnappedFace& a, const SnappedFace& b) { return a.start < b.start; });
    s.face_at.clear();
    for (size_t i = 0; i < s.faces.size(); ++i)
        s.face_at.emplace(s.faces[i].uuid, i);
    s.face_search.clear();
}

} // namespace

bool answer_snapped(FaceApi::Impl& api, const std::string& type, const Json::Value& data, Json::Value& out)
{
    static const char* const kTypes[] = {"AI_searchSnapedFaces",      "AI_getSnapedFaces",
                                         "AI_getSnapedFacesById",     "AI_stopSearchSnapedFaces",
                                         "AI_searchSnapedObjects",    "AI_getSnapedObjects",
                                         "AI_getSnapedObjectsById",   "AI_stopSearchSnapedObjects"};
    const auto known = std::find(std::begin(kTypes), std::end(kTypes), type);
    if (known == std::end(kTypes)) {
        std::shared_ptr<SnappedStore> store;
        {
            std::lock_guard<std::mutex> lk(api.mu);
            store = api.snapped;
        }
        return store && answer_visitors(*store, type, data.isObject() ? data : Json::Value(Json::objectValue), out);
    }
    const int which = int(known - std::begin(kTypes));
    const bool objects = which >= 4;
    std::shared_ptr<SnappedStore> s;
    {
        std::lock_guard<std::mutex> lk(api.mu);
        if (!api.snapped)
            api.snapped = std::make_shared<SnappedStore>();
        s = api.snapped;
    }
    const Json::Value d = data.isObject() ? data : Json::Value(Json::objectValue);
    int page_limit = 0;
    {
        std::lock_guard<std::mutex> lk(s->mu);
        page_limit = s->knobs.page_limit;
    }
    if (which == 0)
        take_due_faces(*s, device_wall_now(std::time(nullptr)));
    switch (which % 4) {
    case 0: { // search
        int64_t from = 0, to = 0;
        std::vector<int> channels, a[5];
        bool ok = span_and_channels(d, from, to, channels);
        if (objects)
            ok = ok && int_set(d["Type"], a[0]);
        else {
            const char* keys[5] = {"Gender", "fAttrAge", "MouthMask", "GlassesType", "Expression"};
            for (int k = 0; k < 5; ++k)
                ok = ok && int_set(d[keys[k]], a[k]);
        }
        // A comparison: the people the compared faces stand for.
        std::set<int64_t> people, strangers;
        const bool compare = !objects && d["FaceInfo"].isArray() && d["FaceInfo"].size() > 0;
        const double least = d["Similarity"].isNumeric() ? d["Similarity"].asDouble() : 0;
        if (compare && api.owner) {
            for (const Json::Value& c : d["FaceInfo"]) {
                const std::string md5 = c["MD5"].isString() ? c["MD5"].asString() : std::string();
                const std::string image = c["Image1"].isString() ? c["Image1"].asString() : std::string();
                const int64_t id = c["Id"].isNumeric() ? c["Id"].asInt64() : -1;
                std::string picture;
                int64_t who = library_person(*api.owner, md5, image, id, &picture);
                if (who < 0 && !picture.empty()) {
                    std::vector<SnappedFace> known;
                    {
                        std::lock_guard<std::mutex> lk(s->mu);
                        for (const SnappedFace& f : s->faces)
                            if (f.person >= 0)
                                known.push_back(f);
                    }
                    for (const SnappedFace& f : known)
                        if (s->picture(f.colour, kFaceW, kFaceH) == picture) {
                            who = f.person;
                            break;
                        }
                    // The snapped face of a stranger: that stranger's faces.
                    std::vector<SnappedFace> unknown;
                    if (who < 0) {
                        std::lock_guard<std::mutex> lk(s->mu);
                        for (const SnappedFace& f : s->faces)
                            if (f.person < 0 && f.identity >= 0)
                                unknown.push_back(f);
                    }
                    for (const SnappedFace& f : unknown)
                        if (!strangers.count(f.identity) && s->picture(f.colour, kFaceW, kFaceH) == picture)
                            strangers.insert(f.identity);
                }
                if (who >= 0)
                    people.insert(who);
            }
        }
        // Faces matched to a library face of these groups.
        std::set<int64_t> alarm_groups;
        if (!objects && d["AlarmGroup"].isArray())
            for (const Json::Value& g : d["AlarmGroup"])
                if (g.isNumeric())
                    alarm_groups.insert(g.asInt64());
        std::lock_guard<std::mutex> lk(s->mu);
        std::vector<size_t>& result = objects ? s->object_search : s->face_search;
        result.clear();
        if (!objects)
            s->face_compare = compare;
        if (!ok) {
            out["Result"] = 1;
            out["Count"] = 0;
            return true;
        }
        const size_t n = objects ? s->objects.size() : s->faces.size();
        for (size_t i = 0; i < n; ++i) {
            const int ch = objects ? s->objects[i].channel : s->faces[i].channel;
            const int64_t t = objects ? s->objects[i].start : s->faces[i].start;
            if (t < from || t > to || !allowed(channels, ch))
                continue;
            if (objects) {
                if (!allowed(a[0], s->objects[i].type))
                    continue;
            } else {
                const SnappedFace& f = s->faces[i];
                if (!allowed(a[0], f.gender) || !allowed(a[1], snapped_age_band(f.age)) || !allowed(a[2], f.mask) ||
                    !allowed(a[3], f.glasses) || !allowed(a[4], f.expression))
                    continue;
                const bool someone = f.person >= 0 ? people.count(f.person) > 0
                                                   : f.identity >= 0 && strangers.count(f.identity) > 0;
                if (compare && (!someone || f.similarity < least))
                    continue;
                if (!alarm_groups.empty() && (f.person < 0 || !alarm_groups.count(f.person_group)))
                    continue;
            }
            result.push_back(i);
        }
        if (!objects && s->newest_first)
            std::reverse(result.begin(), result.end());
        out["Count"] = Json::UInt(result.size());
        const std::string said = s->search_count; // under the lock taken above
        Json::Value value;
        Json::CharReaderBuilder b;
        std::unique_ptr<Json::CharReader> r(b.newCharReader());
        if (!said.empty() && r->parse(said.data(), said.data() + said.size(), &value, nullptr))
            out["Count"] = value;
        return true;
    }
    case 1: { // by index
        const int64_t first = d["StartIndex"].isIntegral() ? d["StartIndex"].asInt64() : 0;
        int64_t count = d["Count"].isIntegral() ? d["Count"].asInt64() : 0;
        if (page_limit > 0)
            count = std::min<int64_t>(count, page_limit);
        const bool simple = d["SimpleInfo"].asInt() == 1;
        std::vector<size_t> picked;
        {
            std::lock_guard<std::mutex> lk(s->mu);
            const std::vector<size_t>& result = objects ? s->object_search : s->face_search;
            for (int64_t i = std::max<int64_t>(first, 0); i < int64_t(result.size()) && i < first + count; ++i)
                picked.push_back(result[size_t(i)]);
        }
        Json::Value list(Json::arrayValue);
        for (size_t i : picked) {
            if (objects) {
                SnappedObject r;
                { std::lock_guard<std::mutex> lk(s->mu); r = s->objects[i]; }
                list.append(object_record(*s, r, simple, d));
            } else {
                SnappedFace f;
                { std::lock_guard<std::mutex> lk(s->mu); f = s->faces[i]; }
                list.append(face_record(*s, f, simple, d));
            }
        }
        out["Count"] = Json::UInt(list.size());
        out[objects ? "SnapedObjInfo" : "SnapedFaceInfo"] = list;
        return true;
    }
    case 2: { // by id
        Json::Value list(Json::arrayValue);
        for (const Json::Value& id : d["UUIds"]) {
            if (!id.isString())
                continue;
            SnappedFace f;
            SnappedObject r;
            bool found = false;
            {
                std::lock_guard<std::mutex> lk(s->mu);
                if (objects) {
                    auto it = s->object_at.find(id.asString());
                    if ((found = it != s->object_at.end()))
                        r = s->objects[it->second];
                } else {
                    auto it = s->face_at.find(id.asString());
                    if ((found = it != s->face_at.end()))
                        f = s->faces[it->second];
                }
            }
            if (found)
                list.append(objects ? object_record(*s, r, false, d) : face_record(*s, f, false, d));
        }
        out["Count"] = Json::UInt(list.size());
        out[objects ? "SnapedObjInfo" : "SnapedFaceInfo"] = list;
        return true;
    }
    default: { // stop
        std::lock_guard<std::mutex> lk(s->mu);
        (objects ? s->object_search : s->face_search).clear();
        return true;
    }
    }
}

int64_t device_wall_now(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    return int64_t(timegm(&local));
}

WallSpans todays_recording_hours(std::time_t now)
{
    const int64_t wall = device_wall_now(now);
    const int64_t midnight = wall - ((wall % 86400) + 86400) % 86400;
    WallSpans spans;
    for (int64_t slot : {8 * 3600, 12 * 3600 + 1800, 19 * 3600 + 900})
        if (midnight + slot < wall)
            spans.push_back({midnight + slot, std::min(midnight + slot + 3600, wall)});
    if (spans.empty())
        spans.push_back({std::max(midnight, wall - 3600), std::max(wall, midnight + 1)});
    return spans;
}

std::vector<SnappedFace> make_snapped_faces(int channels, int count, const WallSpans& given)
{
    static const int ages[] = {15, 22, 28, 33, 38, 45, 60};
    const WallSpans spans = usable(given);
    const int64_t total = total_of(spans);
    std::vector<SnappedFace> out;
    for (int i = 0; i < count && !spans.empty(); ++i) {
        SnappedFace f;
        char id[40];
        std::snprintf(id, sizeof id, "sf-%08d", i + 1);
        f.uuid = id;
        f.channel = channels > 0 ? i % channels : 0;
        f.start = spread(spans, total, i, count);
        f.gender = i % 2;
        f.age = ages[i % 7];
        f.mask = (i / 3) % 2;
        f.glasses = (i / 5) % 2;
        f.expression = i % 3;
        f.colour = snapped_palette_colour(size_t(i));
        out.push_back(f);
    }
    return out;
}

void assign_people(std::vector<SnappedFace>& faces, const std::vector<std::pair<int64_t, int64_t>>& people, int every)
{
    if (people.empty() || every < 1)
        return;
    size_t k = 0;
    for (size_t i = 0; i < faces.size(); i += size_t(every), ++k) {
        faces[i].person = people[k % people.size()].first;
        faces[i].person_group = people[k % people.size()].second;
        faces[i].similarity = 60 + double((k * 13) % 40);
    }
}

std::vector<SnappedObject> make_snapped_objects(int channels, int count, const WallSpans& given)
{
    const WallSpans spans = usable(given);
    const int64_t total = total_of(spans);
    std::vector<SnappedObject> out;
    for (int i = 0; i < count && !spans.empty(); ++i) {
        SnappedObject r;
        char id[40];
        std::snprintf(id, sizeof id, "so-%08d", i + 1);
        r.uuid = id;
        r.channel = channels > 0 ? i % channels : 0;
        r.start = spread(spans, total, i, count);
        r.type = 1 + i % 6;
        r.colour = snapped_palette_colour(size_t(i) + 17);
        out.push_back(r);
    }
    return out;
}

void set_snapped_faces(Device& device, std::vector<SnappedFace> faces)
{
    std::shared_ptr<SnappedStore> s = snapped_store_of(device);
    std::stable_sort(faces.begin(), faces.end(), [](const SnappedFace& a, const SnappedFace& b) { return a.start < b.start; });
    std::lock_guard<std::mutex> lk(s->mu);
    s->faces = std::move(faces);
    s->due.clear();
    s->face_at.clear();
    for (size_t i = 0; i < s->faces.size(); ++i)
        s->face_at.emplace(s->faces[i].uuid, i);
    s->face_search.clear();
}

void schedule_snapped_faces(Device& device, std::vector<SnappedFace> faces)
{
    std::shared_ptr<SnappedStore> s = snapped_store_of(device);
    std::lock_guard<std::mutex> lk(s->mu);
    s->due.insert(s->due.end(), std::make_move_iterator(faces.begin()), std::make_move_iterator(faces.end()));
    std::stable_sort(s->due.begin(), s->due.end(), [](const SnappedFace& a, const SnappedFace& b) { return a.start < b.start; });
}

void set_snapped_objects(Device& device, std::vector<SnappedObject> objects)
{
    std::shared_ptr<SnappedStore> s = snapped_store_of(device);
    std::stable_sort(objects.begin(), objects.end(),
                     [](const SnappedObject& a, const SnappedObject& b) { return a.start < b.start; });
    std::lock_guard<std::mutex> lk(s->mu);
    s->objects = std::move(objects);
    s->object_at.clear();
    for (size_t i = 0; i < s->objects.size(); ++i)
        s->object_at.emplace(s->objects[i].uuid, i);
    s->object_search.clear();
}

void set_snapped_page_limit(Device& device, int records)
{
    std::shared_ptr<SnappedStore> s = snapped_store_of(device);
    std::lock_guard<std::mutex> lk(s->mu);
    s->knobs.page_limit = records;
}

void set_snapped_search_count(Device& device, const std::string& json_value)
{
    std::shared_ptr<SnappedStore> s = snapped_store_of(device);
    std::lock_guard<std::mutex> lk(s->mu);
    s->search_count = json_value;
}

void set_snapped_newest_first(Device& device, bool on)
{
    std::shared_ptr<SnappedStore> s = snapped_store_of(device);
    std::lock_guard<std::mutex> lk(s->mu);
    s->newest_first = on;
}

void warm_snapped_pictures(Device& device)
{
    std::shared_ptr<SnappedStore> s = snapped_store_of(device);
    std::vector<uint32_t> colours;
    {
        std::lock_guard<std::mutex> lk(s->mu);
        for (const SnappedFace& f : s->faces)
            if (std::find(colours.begin(), colours.end(), f.colour) == colours.end())
                colours.push_back(f.colour);
        for (const SnappedObject& r : s->objects)
            if (std::find(colours.begin(), colours.end(), r.colour) == colours.end())
                colours.push_back(r.colour);
    }
    for (uint32_t c : colours) {
        s->picture(c, kFaceW, kFaceH);
        s->picture(c, kSceneW, kSceneH);
    }
}

} // namespace zt_devsim
