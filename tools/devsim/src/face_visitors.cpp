// Repeat visitors of a face device: scripted persons' snapped faces and the
// feature, filter and library-match requests that find them again.
#include "zt_devsim/face_visitors.h"

#include "snapped_store.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace zt_devsim {

std::vector<SnappedFace> make_visitor_faces(int channels, int count, int persons,
                                            const std::vector<std::pair<int64_t, int64_t>>& library,
                                            const WallSpans& spans)
{
    std::vector<SnappedFace> faces = make_snapped_faces(channels, count, spans);
    persons = std::max(persons, 1);
    for (size_t i = 0; i < faces.size(); ++i) {
        SnappedFace& f = faces[i];
        // A stride prime to most counts: each person comes back over the day.
        const int64_t who = int64_t((i * 7919u) % size_t(persons));
        f.identity = who;
        // Each person comes by over several channels.
        if (channels > 0)
            f.channel = int((i + i / size_t(persons)) % size_t(channels));
        f.colour = snapped_palette_colour(size_t(who));
        f.similarity = 70 + double((i * 13) % 30);
        if (who < int64_t(library.size())) {
            f.person = library[size_t(who)].first;
            f.person_group = library[size_t(who)].second;
        } else {
            f.person = -1;
        }
    }
    return faces;
}

void set_visitor_knobs(Device& device, VisitorKnobs knobs)
{
    std::shared_ptr<SnappedStore> s = snapped_store_of(device);
    std::lock_guard<std::mutex> lk(s->mu);
    s->knobs = knobs;
}

namespace {

Json::Value uuid_value(const std::string& uuid)
{
    return Json::Value(uuid);
}

} // namespace

bool answer_visitors(SnappedStore& s, const std::string& type, const Json::Value& d, Json::Value& out)
{
    if (type == "AI_getSnapedFeaturesId") {
        const int64_t first = d["StartIndex"].isIntegral() ? d["StartIndex"].asInt64() : 0;
        int64_t count = d["Count"].isIntegral() ? d["Count"].asInt64() : 0;
        std::lock_guard<std::mutex> lk(s.mu);
        if (s.knobs.page_limit > 0)
            count = std::min<int64_t>(count, s.knobs.page_limit);
        Json::Value uuids(Json::arrayValue), ft(Json::arrayValue);
        for (int64_t i = std::max<int64_t>(first, 0); i < int64_t(s.face_search.size()) && i < first + count; ++i) {
            const size_t at = s.face_search[size_t(i)];
            uuids.append(uuid_value(s.faces[at].uuid));
            ft.append(Json::UInt(at + 1));
        }
        if (s.knobs.wrong_ftids && ft.size() > 0)
            ft.resize(ft.size() - 1);
        out["UUIds"] = uuids;
        if (!s.knobs.no_ftids)
            out["FtIds"] = ft;
        out["Count"] = Json::UInt(uuids.size());
        return true;
    }
    if (type == "AI_filterSnapedFaces") {
        const Json::Value& set = d["FtIdSet"]["UUIds"];
        const Json::Value& probe = d["Filter"]["UUId"];
        const double least = d["Similarity"].isNumeric() ? d["Similarity"].asDouble() : 0;
        const int64_t gap = d["MinInterval"].isNumeric() ? d["MinInterval"].asInt64() : 0;
        std::lock_guard<std::mutex> lk(s.mu);
        Json::Value matched(Json::arrayValue), counting(Json::arrayValue);
        auto it = probe.isString() ? s.face_at.find(probe.asString()) : s.face_at.end();
        if (it != s.face_at.end() && set.isArray()) {
            const SnappedFace& p = s.faces[it->second];
            std::vector<size_t> same;
            for (const Json::Value& u : set) {
                if (!u.isString())
                    continue;
                auto f = s.face_at.find(u.asString());
                if (f == s.face_at.end())
                    continue;
                const SnappedFace& c = s.faces[f->second];
                if (c.identity != p.identity || p.identity < 0)
                    continue;
                if (c.uuid == p.uuid ? s.knobs.omit_probe : c.similarity < least)
                    continue;
                same.push_back(f->second);
            }
            std::sort(same.begin(), same.end(), [&](size_t a, size_t b) { return s.faces[a].start < s.faces[b].start; });
            int64_t last = INT64_MIN;
            for (size_t at : same) {
                matched.append(uuid_value(s.faces[at].uuid));
                const bool counted = last == INT64_MIN || s.faces[at].start - last >= gap;
                if (counted)
                    last = s.faces[at].start;
                counting.append(counted ? 1 : 0);
            }
        }
        out["MatchedIds"] = matched;
        out["Counting"] = counting;
        out["Count"] = Json::UInt(s.knobs.short_count && matched.size() > 0 ? matched.size() - 1 : matched.size());
        return true;
    }
    if (type == "AI_matchAddedFaces") {
        const double least = d["Similarity"].isNumeric() ? d["Similarity"].asDouble() : 0;
        std::lock_guard<std::mutex> lk(s.mu);
        Json::Value ids(Json::arrayValue);
        for (const Json::Value& u : d["UUIds"]) {
            auto f = u.isString() ? s.face_at.find(u.asString()) : s.face_at.end();
            int64_t id = -1;
            if (f != s.face_at.end() && s.faces[f->second].person >= 0 && s.faces[f->second].similarity >= least)
                id = s.faces[f->second].person;
            ids.append(Json::Int64(id));
        }
        if (s.knobs.wrong_face_ids && ids.size() > 0)
            ids.resize(ids.size() - 1);
        out["FaceIds"] = ids;
        out["Count"] = Json::UInt(ids.size());
        return true;
    }
    return false;
}

} // namespace zt_devsim
