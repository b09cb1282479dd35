// The face device's library: groups, library faces and their extra pictures.
#include "face_api_impl.h"
#include "json_text.h"

#include "json_text.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace zt_devsim {

namespace {

// Only AI_addGroup checks this limit.
constexpr int kMaxGroups = 32;
const char kFeature[] = "AAAAAAAAAAA=";

// Lets the readers that take a const FaceApi reach the state and its mutex. They must not change
// anything through it.
FaceApi::Impl& impl_of(const FaceApi& api) { return const_cast<FaceApi&>(api).impl(); }

// Gives the 6-bit value, or -1 for any other character. The padding '=' is also -1, so a text
// padded within its first 12 characters is no picture.
int b64_value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// A device keeps only JPEG and PNG pictures: the head of the base64 text says which.
bool is_picture(const std::string& b64)
{
    // 12 characters are what the 9 bytes of `head` need.
    if (b64.size() < 12)
        return false;
    unsigned char head[9];
    // Each round packs four 6-bit values into 24 bits and cuts them into three bytes. "/9j/" is
    // 63, 61, 35, 63 and becomes FF D8 FF, the start of a JPEG.
    for (int q = 0; q < 3; ++q) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const int x = b64_value(b64[size_t(q * 4 + k)]);
            if (x < 0)
                return false;
            v = v << 6 | uint32_t(x);
        }
        head[q * 3] = uint8_t(v >> 16);
        head[q * 3 + 1] = uint8_t(v >> 8);
        head[q * 3 + 2] = uint8_t(v);
    }
    // Only the signature counts; the rest of the text is neither decoded nor checked.
    const bool jpeg = head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    const bool png = head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G';
    return jpeg || png;
}

// A value of another type counts as missing. `v` must be an object or null, since jsoncpp fails on
// a key lookup in other types; `each` sees to that for its items.
int64_t id_of(const Json::Value& v, const char* key, int64_t missing = -1)
{
    const Json::Value& x = v[key];
    return x.isNumeric() ? x.asInt64() : missing;
}

// A missing key and a value that is not text both give the empty string, so callers cannot tell
// them from an empty text.
std::string text_of(const Json::Value& o, const char* key)
{
    return o[key].isString() ? o[key].asString() : std::string();
}

// Never fails: without such an array the caller gets a shared empty one. The returned reference is
// otherwise into `data` and lives only as long as that does.
const Json::Value& array_of(const Json::Value& data, const char* key)
{
    static const Json::Value empty(Json::arrayValue);
    return data.isObject() && data[key].isArray() ? data[key] : empty;
}

// Ties a JSON key to the member that holds it. take_fields and face_json both walk the table
// below, so a text field added there is both read and answered.
struct Field {
    const char* key;
    std::string LibraryFace::*member;
};
const Field kTextFields[] = {{"Name", &LibraryFace::name},          {"Country", &LibraryFace::country},
                             {"Nation", &LibraryFace::nation},      {"NativePlace", &LibraryFace::native_place},
                             {"IdCode", &LibraryFace::id_code},     {"Job", &LibraryFace::job},
                             {"Phone", &LibraryFace::phone},        {"Email", &LibraryFace::email},
                             {"Domicile", &LibraryFace::domicile},  {"Remark", &LibraryFace::remark}};

// Takes the keys the record carries; the others stay.
void take_fields(LibraryFace& f, const Json::Value& o)
{
    // A value of the wrong type is passed over like a missing one, but an empty string is taken
    // and clears the field.
    for (const Field& k : kTextFields)
        if (o[k.key].isString())
            f.*k.member = o[k.key].asString();
    if (o["Sex"].isNumeric())
        f.sex = o["Sex"].asInt();
    if (o["Age"].isNumeric())
        f.age = o["Age"].asInt();
    // The group is not checked here; callers must look it up before they store the face.
    if (o["GrpId"].isNumeric())
        f.group = o["GrpId"].asInt64();
    if (o["Image1"].isString())
        f.image = o["Image1"].asString();
}

// `simple` leaves only the ids and the name. The picture is not in the table of text fields
// because it is sent only on request.
Json::Value face_json(const LibraryFace& f, bool simple, bool image, bool feature)
{
    Json::Value o(Json::objectValue);
    o["Id"] = Json::Int64(f.id);
    o["GrpId"] = Json::Int64(f.group);
    o["Name"] = f.name;
    if (!simple) {
        for (const Field& k : kTextFields)
            o[k.key] = f.*k.member;
        o["Sex"] = f.sex;
        o["Age"] = f.age;
    }
    if (image)
        o["Image1"] = f.image;
    if (feature)
        o["Feature"] = kFeature;
    return o;
}

// A flag array with the first `n` flags of `on` set.
Json::Value flags(int n, bool (*on)(int))
{
    Json::Value a(Json::arrayValue);
    // Packs eight flags into each number, lowest bit first, and rounds the count up. With every
    // second of 10 channels on, starting at 0, the result is [85, 1]. The test on `n` leaves the
    // spare bits of the last number at 0.
    for (int e = 0; e < (n + 7) / 8; ++e) {
        int b = 0;
        for (int k = 0; k < 8 && e * 8 + k < n; ++k)
            b |= on(e * 8 + k) ? 1 << k : 0;
        a.append(b);
    }
    return a;
}

// The alarm policy of a group the device made: its linkage and week
// schedule per channel, the channels it alarms on, the device's outputs and
// a member the client does not read.
Json::Value first_policy(const FaceGroup& g, int channels)
{
    // Built anew for each answer and never stored. What a client has changed is laid over it in
    // group_json.
    Json::Value p(Json::objectValue);
    Json::Value link(Json::objectValue);
    Json::Value out(Json::arrayValue), buzzer(Json::arrayValue), latch(Json::arrayValue), save(Json::arrayValue),
        schedule(Json::arrayValue);
    // The arrays filled here are indexed by channel, so each needs exactly one entry per round.
    for (int c = 0; c < channels; ++c) {
        Json::Value ch(Json::arrayValue);
        Json::Value local(Json::arrayValue);
        local.append(c == 0 ? 1 : 0);
        ch.append(local);
        Json::Value camera(Json::arrayValue);
        camera.append(0);
        ch.append(camera);
        out.append(ch);
        buzzer.append(c % 5);
        latch.append(1);
        save.append(1);
        Json::Value week(Json::arrayValue);
        // Seven days of six bytes each: the first five days are all ones, the last two all zeros.
        for (int d = 0; d < 7; ++d) {
            Json::Value day(Json::arrayValue);
            for (int b = 0; b < 6; ++b)
                day.append(d < 5 ? 255 : 0);
            week.append(day);
        }
        schedule.append(week);
    }
    link["ChnAlarmOut"] = out;
    link["ChnBuzzerOpt"] = buzzer;
    link["LatchTimeOpt"] = latch;
    link["SaveImg"] = save;
    link["ShowThumbnail"] = flags(channels, [](int) { return true; });
    link["SendEmail"] = flags(channels, [](int c) { return c == 0; });
    link["UploadToFtp"] = flags(channels, [](int) { return false; });
    link["UploadToCloud"] = flags(channels, [](int) { return false; });
    link["Record"] = flags(channels, [](int) { return true; });
    link["Push"] = flags(channels, [](int) { return true; });
    link["AlarmSchedule"] = schedule;
    link["ShowHide"] = 0;
    Json::Value configs(Json::arrayValue);
    configs.append(link);
    p["PolicyConfigs"] = configs;
    p["EnableChnAlarm"] = flags(channels, [](int c) { return c % 2 == 0; });
    p["EnableAlarm"] = g.id == 1 ? 0 : 1;
    Json::Value outputs(Json::objectValue);
    Json::Value local(Json::arrayValue);
    local.append("Local->1");
    outputs["Local"] = local;
    Json::Value ipc(Json::arrayValue);
    Json::Value cam(Json::objectValue);
    cam["Channel"] = 0;
    cam["AlarmOutCnt"] = 1;
    ipc.append(cam);
    outputs["Ipc"] = ipc;
    p["AlarmOut"] = outputs;
    p["Priority"] = int(g.id);
    return p;
}

// The members a group answers with; those the device keeps as sent come on top.
const char* const kGroupKeys[] = {"Id", "Name", "Policy", "Similarity", "CanDel", "Enabled", "DetectType"};

// The order of layers matters: the made-up policy first, then the members kept as sent, then the
// group's own fields, so a kept member can never replace the id or the name. Callers that pass no
// channel count get a policy for 4 channels.
Json::Value group_json(const FaceGroup& g, const std::map<int64_t, Json::Value>& kept, int channels = 4)
{
    Json::Value o = first_policy(g, channels);
    auto k = kept.find(g.id);
    if (k != kept.end())
        for (const std::string& key : k->second.getMemberNames())
            o[key] = k->second[key];
    o["Id"] = Json::Int64(g.id);
    o["Name"] = g.name;
    o["Policy"] = g.policy;
    o["Similarity"] = g.similarity;
    // The same bound as in AI_deleteGroup, which refuses ids up to 5; change both together.
    o["CanDel"] = g.id > 5 ? 1 : 0;
    o["Enabled"] = g.enabled ? 1 : 0;
    if (!o.isMember("DetectType"))
        o["DetectType"] = 0;
    return o;
}

// True only for a number other than 0; a JSON true does not set it.
bool flag(const Json::Value& data, const char* key) { return data[key].isNumeric() && data[key].asInt() != 0; }

// A view of the state for one request. It holds references and takes no lock, so it may be used
// only while `api.mu` is held, as face_library_answer does.
struct Library {
    FaceApi::Impl& api;
    FaceLibraryState& s;
    int forced = 0; // the failure asked for this operation

    // The pointer goes into the vector, so it must not be used after a group is added or removed.
    FaceGroup* group(int64_t id)
    {
        for (FaceGroup& g : api.groups)
            if (g.id == id)
                return &g;
        return nullptr;
    }
    // Removes everything that hangs on the face: its record, its extra pictures and its place in
    // the last search. Later entries of that search move up by one.
    void drop_face(int64_t id)
    {
        s.faces.erase(id);
        // erase returns the next element, so the iterator is moved on exactly once in either case.
        for (auto it = s.extras.begin(); it != s.extras.end();)
            it = it->second.face_id == id ? s.extras.erase(it) : std::next(it);
        s.search.erase(std::remove(s.search.begin(), s.search.end(), id), s.search.end());
    }
    // The digest comes from the stored picture, also when the answer leaves the picture itself
    // out.
    Json::Value with_md5(Json::Value o, const LibraryFace& f) const
    {
        if (s.md5)
            o["MD5"] = picture_md5(f.image);
        return o;
    }
    // Runs `one` on every item of `items` unless the failure was asked for.
    template <class F> Json::Value each(const Json::Value& items, F one)
    {
        // One code per item, in the order sent. An item that is no object becomes an empty one, so
        // it fails the checks of `one` instead of breaking the key lookups. A forced code means
        // that `one` is not run: nothing changes, and nothing it would have appended to the reply
        // is there.
        Json::Value codes(Json::arrayValue);
        for (const Json::Value& item : items)
            codes.append(forced != 0 ? forced : one(item.isObject() ? item : Json::Value(Json::objectValue)));
        return codes;
    }

    void answer(const std::string& op, const Json::Value& data, Json::Value& out);
};

// Chooses the branch by operation name; an unknown name leaves `out` as it came. Branches that
// take a list work item by item, so one refused item does not undo or stop the others.
void Library::answer(const std::string& op, const Json::Value& data, Json::Value& out)
{
    if (op == "AI_getGroupConfig") {
        Json::Value list(Json::arrayValue);
        for (const FaceGroup& g : api.groups)
            list.append(group_json(g, api.group_members, api.linkage.channels()));
        out["Group"] = list;
        // A group_count of 0 or more replaces the true number, so "Count" can disagree with the
        // list beside it.
        out["Count"] = api.group_count >= 0 ? Json::UInt(api.group_count) : Json::UInt(list.size());
    } else if (op == "AI_addGroup") {
        Json::Value made(Json::arrayValue);
        out["Result"] = each(array_of(data, "Group"), [&](const Json::Value& g) {
            const std::string name = text_of(g, "Name");
            if (name.empty())
                return int(FaceItemBadParameter);
            // Groups added earlier in the same request count too: with 31 groups and two sent, the
            // first is made and the second gets FaceItemLimit.
            if (api.groups.size() >= size_t(kMaxGroups))
                return int(FaceItemLimit);
            // The new id is one above the highest in use, or 1 without any group. If group 6 was
            // the highest and is deleted, the next new group is 6 again.
            int64_t id = 0;
            for (const FaceGroup& x : api.groups)
                id = std::max(id, x.id);
            FaceGroup n;
            n.id = id + 1;
            n.name = name;
            api.groups.push_back(n);
            made.append(group_json(n, api.group_members));
            return int(FaceItemOk);
        });
        out["Group"] = made;
    } else if (op == "AI_modifyGroup") {
        out["Result"] = each(array_of(data, "Group"), [&](const Json::Value& o) {
            FaceGroup* g = group(id_of(o, "Id"));
            if (!g)
                return int(FaceItemNotFound);
            // Checked before anything is changed, so a refused item leaves the group as it was. A
            // name that is not text counts as empty; leaving "Name" out keeps the old one.
            if (o.isMember("Name") && text_of(o, "Name").empty())
                return int(FaceItemBadParameter);
            if (o.isMember("Name"))
                g->name = text_of(o, "Name");
            // Values of the wrong type are ignored and the item still succeeds.
            if (o["Policy"].isNumeric())
                g->policy = o["Policy"].asInt();
            if (o["Similarity"].isNumeric())
                g->similarity = o["Similarity"].asInt();
            if (o["Enabled"].isNumeric() || o["Enabled"].isBool())
                g->enabled = o["Enabled"].asBool();
            // What the device does not read it keeps as sent.
            for (const std::string& key : o.getMemberNames())
                if (std::find_if(std::begin(kGroupKeys), std::end(kGroupKeys),
                                 [&](const char* k) { return key == k; }) == std::end(kGroupKeys))
                    api.group_members[g->id][key] = o[key];
            return int(FaceItemOk);
        });
    } else if (op == "AI_deleteGroup") {
        out["Result"] = each(array_of(data, "Group"), [&](const Json::Value& o) {
            const int64_t id = id_of(o, "Id");
            if (!group(id))
                return int(FaceItemNotFound);
            if (id <= 5)
                return int(FaceItemBadParameter); // the device's own groups stay
            // Ids can be used again, so without this a later group would inherit the members kept
            // for this one.
            api.group_members.erase(id);
            api.groups.erase(std::remove_if(api.groups.begin(), api.groups.end(),
                                            [&](const FaceGroup& g) { return g.id == id; }),
                             api.groups.end());
            // The ids are gathered first because drop_face erases from `s.faces`, which would
            // invalidate the loop's iterator.
            std::vector<int64_t> gone;
            for (const auto& f : s.faces)
                if (f.second.group == id)
                    gone.push_back(f.first);
            for (int64_t f : gone)
                drop_face(f);
            return int(FaceItemOk);
        });
    } else if (op == "AI_changeGroup") {
        // One target for the whole request, and a plain number here, not an array. An unknown
        // target gives FaceItemNotFound for each face, the same code as an unknown face.
        const int64_t target = id_of(data, "Group");
        out["Result"] = each(array_of(data, "FaceInfo"), [&](const Json::Value& o) {
            auto f = s.faces.find(id_of(o, "Id"));
            if (f == s.faces.end() || !group(target))
                return int(FaceItemNotFound);
            f->second.group = target;
            return int(FaceItemOk);
        });
    } else if (op == "AI_addFaces") {
        Json::Value made(Json::arrayValue);
        out["Result"] = each(array_of(data, "FaceInfo"), [&](const Json::Value& o) {
            LibraryFace f;
            // Without this, a record that names no group could land in whatever group a
            // LibraryFace starts with; -1 makes the lookup below refuse it.
            f.group = -1;
            take_fields(f, o);
            Json::Value id(Json::objectValue);
            id["Id"] = -1;
            int code = FaceItemOk;
            // The first failed check gives the code, so a record with no known group, no name and
            // no picture reports FaceItemNotFound.
            if (!group(f.group))
                code = FaceItemNotFound;
            else if (f.name.empty())
                code = FaceItemBadParameter;
            else if (!is_picture(f.image))
                code = FaceItemBadPicture;
            if (code == FaceItemOk) {
                // A number is used up only by a face that is stored, so refused records leave no
                // gaps.
                f.id = s.next_face++;
                s.faces[f.id] = f;
                id["Id"] = Json::Int64(f.id);
            }
            made.append(id);
            return code;
        });
        out["FaceInfo"] = made;
        // The ids once more as a plain array, one per face sent (-1 refused).
        Json::Value ids(Json::arrayValue);
        for (const auto& m : made)
            ids.append(m["Id"]);
        out["Id"] = ids;
    } else if (op == "AI_modifyFaces") {
        out["Result"] = each(array_of(data, "FaceInfo"), [&](const Json::Value& o) {
            auto it = s.faces.find(id_of(o, "Id"));
            if (it == s.faces.end())
                return int(FaceItemNotFound);
            // The changes go into a copy that is written back only after all checks, so a refused
            // change leaves the stored face whole. Keys not sent keep their old value, so a change
            // of name needs no picture.
            LibraryFace f = it->second;
            take_fields(f, o);
            if (!group(f.group))
                return int(FaceItemNotFound);
            if (f.name.empty())
                return int(FaceItemBadParameter);
            if (!is_picture(f.image))
                return int(FaceItemBadPicture);
            it->second = f;
            return int(FaceItemOk);
        });
    } else if (op == "AI_deleteFaces") {
        out["Result"] = each(array_of(data, "FaceInfo"), [&](const Json::Value& o) {
            // An id sent twice is deleted by its first item and gives FaceItemNotFound for the
            // second.
            const int64_t id = id_of(o, "Id");
            if (!s.faces.count(id))
                return int(FaceItemNotFound);
            drop_face(id);
            return int(FaceItemOk);
        });
    } else if (op == "AI_searchAddedFaces") {
        // One object {"GrpId": id}; without one, every face.
        const Json::Value& by = array_of(data, "FaceInfo");
        const int64_t g = by.empty() ? -1 : id_of(by[0], "GrpId");
        // Tells a search that found nothing from no search at all: after the first
        // AI_getAddedFaces returns an empty page, without any search it pages through every face.
        s.searched = true;
        s.search.clear();
        // Only ids are kept, as they are now. A face added later is missing until the next search,
        // while a changed one is answered with its new data.
        for (const auto& f : s.faces)
            if (g < 0 || f.second.group == g)
                s.search.push_back(f.first);
        out["Count"] = Json::UInt(s.search.size());
    } else if (op == "AI_getAddedFaces") {
        std::vector<int64_t> ids = s.search;
        if (!s.searched) {
            ids.clear();
            for (const auto& f : s.faces)
                ids.push_back(f.first);
        }
        // Negative values count as 0, and a missing "Count" is 0 too, which gives an empty page.
        // With 10 ids, start 8 and count 5 the answer holds the last 2 faces.
        const int64_t start = std::max<int64_t>(0, id_of(data, "StartIndex", 0));
        const int64_t count = std::max<int64_t>(0, id_of(data, "Count", 0));
        Json::Value list(Json::arrayValue);
        for (int64_t i = start; i < int64_t(ids.size()) && i < start + count; ++i) {
            auto f = s.faces.find(ids[size_t(i)]);
            if (f != s.faces.end())
                list.append(with_md5(face_json(f->second, flag(data, "SimpleInfo"), flag(data, "WithImage"),
                                               flag(data, "WithFeature")),
                                     f->second));
        }
        // The size of this page; the total comes from the answer to AI_searchAddedFaces.
        out["Count"] = Json::UInt(list.size());
        out["FaceInfo"] = list;
    } else if (op == "AI_getAddedFacesId") {
        // A set, so a group named twice does not repeat its faces. Unlike the search, a request
        // without groups gets no ids at all.
        std::set<int64_t> groups;
        for (const Json::Value& g : array_of(data, "GrpId"))
            if (g.isNumeric())
                groups.insert(g.asInt64());
        Json::Value ids(Json::arrayValue);
        for (const auto& f : s.faces)
            if (groups.count(f.second.group))
                ids.append(Json::Int64(f.first));
        out["Count"] = Json::UInt(ids.size());
        out["FaceIds"] = ids;
    } else if (op == "AI_getAddedFacesById") {
        // In the order asked; ids the library does not hold are left out.
        Json::Value list(Json::arrayValue);
        // An id asked for twice is answered twice, and entries that are not numbers are passed
        // over.
        for (const Json::Value& id : array_of(data, "FacesId")) {
            auto f = id.isNumeric() ? s.faces.find(id.asInt64()) : s.faces.end();
            if (f != s.faces.end())
                list.append(with_md5(face_json(f->second, flag(data, "SimpleInfo"), flag(data, "WithImage"),
                                               flag(data, "WithFeature")),
                                     f->second));
        }
        out["Count"] = Json::UInt(list.size());
        out["FaceInfo"] = list;
    } else if (op == "AI_addCompareFaces") {
        // Does not use `each`, because a refused picture must have its record in "FaceInfo" even
        // when the failure is forced.
        Json::Value codes(Json::arrayValue), made(Json::arrayValue);
        for (const Json::Value& item : array_of(data, "FaceInfo")) {
            const Json::Value o = item.isObject() ? item : Json::Value(Json::objectValue);
            CompareFace c;
            c.image = text_of(o, "Image1");
            // A digest sent by the client is kept as it is, without comparing it with the picture.
            // library_person later looks for a face by this text.
            c.md5 = text_of(o, "MD5").empty() ? picture_md5(c.image) : text_of(o, "MD5");
            const int code = forced != 0 ? forced : is_picture(c.image) ? int(FaceItemOk) : int(FaceItemBadPicture);
            Json::Value r(Json::objectValue);
            r["Id"] = -1;
            r["GrpId"] = 1;
            r["MD5"] = c.md5;
            if (code == FaceItemOk) {
                c.id = s.next_compare++;
                s.compares[c.id] = c;
                r["Id"] = Json::Int64(c.id);
                r["Image1"] = c.image;
            }
            codes.append(code);
            made.append(r);
        }
        out["Result"] = codes;
        // Counts the refused pictures too, one for each item sent.
        out["Count"] = Json::UInt(made.size());
        out["FaceInfo"] = made;
    } else if (op == "AI_getExtraFaces") {
        const int64_t face = id_of(data, "FaceId");
        Json::Value list(Json::arrayValue);
        for (const auto& e : s.extras)
            if (e.second.face_id == face) {
                Json::Value o(Json::objectValue);
                o["Id"] = Json::Int64(e.first);
                o["FaceId"] = Json::Int64(face);
                if (flag(data, "WithImage"))
                    o["Image"] = e.second.image;
                if (flag(data, "WithFeature"))
                    o["Feature"] = kFeature;
                list.append(o);
            }
        // extra_count_over makes the device claim more pictures than it lists; a negative value
        // adds nothing.
        out["Count"] = Json::UInt(list.size() + size_t(std::max(0, s.extra_count_over)));
        out["ExtFaceInfo"] = list;
    } else if (op == "AI_addExtraFaces") {
        Json::Value made(Json::arrayValue);
        out["Result"] = each(array_of(data, "ExtFaceInfo"), [&](const Json::Value& o) {
            const int64_t face = id_of(o, "FaceId");
            Json::Value id(Json::objectValue);
            id["Id"] = -1;
            id["FaceId"] = Json::Int64(face);
            int code = FaceItemOk;
            // Counted anew for each item, so pictures stored earlier in the same request use up
            // places under kMaxExtraFaces.
            int held = 0;
            for (const auto& e : s.extras)
                held += e.second.face_id == face ? 1 : 0;
            // The face is checked first, then the picture, then the limit; the first failure gives
            // the code.
            if (!s.faces.count(face))
                code = FaceItemNotFound;
            else if (!is_picture(text_of(o, "Image")))
                code = FaceItemBadPicture;
            else if (held >= kMaxExtraFaces)
                code = FaceItemLimit;
            if (code == FaceItemOk) {
                ExtraFace e{s.next_extra++, face, text_of(o, "Image")};
                s.extras[e.id] = e;
                id["Id"] = Json::Int64(e.id);
            }
            made.append(id);
            return code;
        });
        // A refused item (set_face_item_failure) still has its place: id -1.
        for (Json::ArrayIndex i = made.size(); i < array_of(data, "ExtFaceInfo").size(); ++i) {
            // Runs only for a forced failure: then no item reached the code above and `made` is
            // empty. Otherwise it already has one entry per item.
            Json::Value id(Json::objectValue);
            id["Id"] = -1;
            id["FaceId"] = Json::Int64(id_of(array_of(data, "ExtFaceInfo")[i], "FaceId"));
            made.append(id);
        }
        out["ExtFaceInfo"] = made;
        // The new ids again as a plain array beside the count of pictures.
        Json::Value ids(Json::arrayValue);
        for (const Json::Value& m : made)
            ids.append(m["Id"]);
        out["Id"] = ids;
        out["Count"] = Json::UInt(made.size());
    } else if (op == "AI_deleteExtraFaces") {
        // Goes by the id of the picture, not of the face. erase returns how many it removed, so an
        // id sent twice fails the second time.
        out["Result"] = each(array_of(data, "ExtFaceInfo"), [&](const Json::Value& o) {
            return s.extras.erase(id_of(o, "Id")) ? int(FaceItemOk) : int(FaceItemNotFound);
        });
    }
}

} // namespace

// Brings both ways of asking to one name: the type, if there is one, wins and the path is not
// looked at. Paths must match the table exactly; others give an empty name.
std::string face_operation(const std::string& path, const std::string& type)
{
    if (!type.empty())
        return type;
    static const std::map<std::string, std::string> ops = {
        {"/API/AI/FDGroup/Get", "AI_getGroupConfig"},
        {"/API/AI/FDGroup/Add", "AI_addGroup"},
        {"/API/AI/FDGroup/Modify", "AI_modifyGroup"},
        {"/API/AI/FDGroup/Remove", "AI_deleteGroup"},
        {"/API/AI/FDGroup/Change", "AI_changeGroup"},
        {"/API/AI/SnapedFaces/Search", "AI_searchSnapedFaces"},
        {"/API/AI/SnapedFaces/GetByIndex", "AI_getSnapedFaces"},
        {"/API/AI/SnapedFaces/GetById", "AI_getSnapedFacesById"},
        {"/API/AI/SnapedFaces/StopSearch", "AI_stopSearchSnapedFaces"},
        {"/API/AI/SnapedObjects/Search", "AI_searchSnapedObjects"},
        {"/API/AI/SnapedObjects/GetByIndex", "AI_getSnapedObjects"},
        {"/API/AI/SnapedObjects/GetById", "AI_getSnapedObjectsById"},
        {"/API/AI/SnapedObjects/StopSearch", "AI_stopSearchSnapedObjects"},
        {"/API/AI/SnapedFeaturesId/Get", "AI_getSnapedFeaturesId"},
        {"/API/AI/FilterSnapedFaces/Get", "AI_filterSnapedFaces"},
        {"/API/AI/MatchAddedFaces/Get", "AI_matchAddedFaces"},
        {"/API/AI/AddedFaces/Search", "AI_searchAddedFaces"},
        {"/API/AI/AddedFaces/GetByIndex", "AI_getAddedFaces"},
        {"/API/AI/AddedFaces/GetId", "AI_getAddedFacesId"},
        {"/API/AI/AddedFaces/GetById", "AI_getAddedFacesById"},
        {"/API/AI/Faces/Add", "AI_addFaces"},
        {"/API/AI/Faces/Modify", "AI_modifyFaces"},
        {"/API/AI/Faces/Remove", "AI_deleteFaces"},
        {"/API/AI/ExtraFaces/Get", "AI_getExtraFaces"},
        {"/API/AI/ExtraFaces/Add", "AI_addExtraFaces"},
        {"/API/AI/ExtraFaces/Remove", "AI_deleteExtraFaces"},
        {"/API/AI/CompareFaces/Add", "AI_addCompareFaces"},
        {"/API/AI/MaintainDB/Config", "AI_maintainDB"},
    };
    auto it = ops.find(path);
    return it == ops.end() ? std::string() : it->second;
}

// The lock covers the lookup of the forced failure and the whole operation. The mutex is not
// recursive, so nothing in Library may call the functions below that lock it, such as
// add_library_face.
void face_library_answer(FaceApi::Impl& api, const std::string& op, const Json::Value& data, Json::Value& reply)
{
    std::lock_guard<std::mutex> lk(api.mu);
    Library lib{api, api.library};
    auto f = api.library.item_failures.find(op);
    if (f != api.library.item_failures.end())
        lib.forced = f->second;
    // Data that is no object is replaced by an empty one, since the operations look up keys
    // without checking first.
    lib.answer(op, data.isObject() ? data : Json::Value(Json::objectValue), reply);
}

// Puts a face in directly, without the checks of AI_addFaces: neither group, name nor picture is
// looked at, and a face with the same id is replaced. A negative id asks for the next free number.
int64_t add_library_face(FaceApi& api, LibraryFace face)
{
    FaceApi::Impl& d = api.impl();
    std::lock_guard<std::mutex> lk(d.mu);
    if (face.id < 0)
        face.id = d.library.next_face++;
    // Keeps the counter above every id stored here, so faces added by request cannot collide with
    // them. After 7001 it is at least 7002, and adding 1001 later does not lower it.
    d.library.next_face = std::max(d.library.next_face, face.id + 1);
    d.library.faces[face.id] = face;
    return face.id;
}

// Empty for an unknown id. The policy is written for the default 4 channels, not for the number
// the linkage has.
std::string FaceApi::group_json(int64_t id) const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    for (const FaceGroup& g : d_->groups)
        if (g.id == id)
            return json_text(zt_devsim::group_json(g, d_->group_members));
    return std::string();
}

// Returns copies made under the lock, so the caller can use them while requests go on changing the
// library.
std::vector<LibraryFace> library_faces(const FaceApi& api)
{
    FaceApi::Impl& d = impl_of(api);
    std::lock_guard<std::mutex> lk(d.mu);
    std::vector<LibraryFace> out;
    for (const auto& f : d.library.faces)
        out.push_back(f.second);
    return out;
}

// Checks neither the face, the picture nor kMaxExtraFaces. Pictures added this way still count
// when AI_addExtraFaces tests the limit.
int64_t add_extra_face(FaceApi& api, int64_t face_id, std::string image)
{
    FaceApi::Impl& d = api.impl();
    std::lock_guard<std::mutex> lk(d.mu);
    ExtraFace e{d.library.next_extra++, face_id, std::move(image)};
    d.library.extras[e.id] = e;
    return e.id;
}

// An unknown face and one without extra pictures both give an empty list.
std::vector<ExtraFace> extra_faces(const FaceApi& api, int64_t face_id)
{
    FaceApi::Impl& d = impl_of(api);
    std::lock_guard<std::mutex> lk(d.mu);
    std::vector<ExtraFace> out;
    for (const auto& e : d.library.extras)
        if (e.second.face_id == face_id)
            out.push_back(e.second);
    return out;
}

// Not a real MD5. It runs over the picture's text as given, not the decoded bytes, so only equal
// texts can be relied on to match.
std::string picture_md5(const std::string& image)
{
    // FNV-1a over the text, twice with other offsets: 32 hex digits like an MD5 text.
    char out[40];
    uint64_t a = 1469598103934665603ull, b = 1099511628211ull * 31;
    // Read as unsigned, since a negative char would spread ones over the upper bits and change the
    // result.
    for (unsigned char ch : image) {
        a = (a ^ ch) * 1099511628211ull;
        b = (b ^ ch) * 1099511628211ull;
    }
    // The fixed width keeps leading zeros: 16 + 16 digits and the closing zero byte fit in 40.
    std::snprintf(out, sizeof out, "%016llx%016llx", (unsigned long long)a, (unsigned long long)b);
    return out;
}

// Compare pictures are removed by none of the operations here, so this list only grows with
// AI_addCompareFaces.
std::vector<CompareFace> compare_faces(const FaceApi& api)
{
    FaceApi::Impl& d = impl_of(api);
    std::lock_guard<std::mutex> lk(d.mu);
    std::vector<CompareFace> out;
    for (const auto& c : d.library.compares)
        out.push_back(c.second);
    return out;
}

// Takes effect at once for faces already stored, because the digest is worked out when an answer
// is written.
void set_library_md5(FaceApi& api, bool on)
{
    FaceApi::Impl& d = api.impl();
    std::lock_guard<std::mutex> lk(d.mu);
    d.library.md5 = on;
}

// Finds which library face a comparison means. It tries, in order, the face `id` itself if the
// picture or digest is its own, the first face with that picture or digest, and last the bare id;
// -1 if none fits. Empty texts are never compared, so faces without a picture do not match each
// other.
int64_t library_person(FaceApi& api, const std::string& md5, const std::string& image, int64_t id,
                       std::string* image_out)
{
    FaceApi::Impl& d = api.impl();
    std::lock_guard<std::mutex> lk(d.mu);
    const FaceLibraryState& s = d.library;
    std::string picture = image;
    std::string digest = md5;
    auto c = s.compares.find(id);
    // If `id` is that of a compare picture, its stored picture and digest replace those passed in.
    if (c != s.compares.end()) {
        picture = c->second.image;
        digest = c->second.md5;
    }
    // Set before the search, so the caller gets the picture even when the result is -1.
    if (image_out)
        *image_out = picture;
    // A library face compared with its own picture is that person, also
    // when another face of the library has the same picture.
    const auto own = s.faces.find(id);
    if (c == s.compares.end() && own != s.faces.end() &&
        ((!digest.empty() && digest == picture_md5(own->second.image)) || (!picture.empty() && picture == own->second.image)))
        return id;
    for (const auto& f : s.faces)
        if ((!digest.empty() && digest == picture_md5(f.second.image)) || (!picture.empty() && picture == f.second.image))
            return f.first;
    // Compare pictures and faces are numbered by separate counters, so the same number can exist
    // in both. An id that named a compare picture must therefore not be taken for a face here.
    if (c == s.compares.end() && s.faces.count(id))
        return id;
    return -1;
}

// Stored under the operation name, so a failure set by path also applies to the same request sent
// by type. It stays in force for every item until it is set to 0.
void set_face_item_failure(FaceApi& api, const std::string& path_or_type, int code)
{
    FaceApi::Impl& d = api.impl();
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // a slash.
    const std::string op = path_or_type.rfind("/", 0) == 0 ? face_operation(path_or_type, "") : path_or_type;
    std::lock_guard<std::mutex> lk(d.mu);
    if (code == 0)
        d.library.item_failures.erase(op);
    else
        d.library.item_failures[op] = code;
}

// Text that does not parse, is no object or has no "msgType" is still handed on, with an empty
// type. An empty result means that the device does not answer.
std::string face_session_answer(FaceApi& api, const std::string& device, const std::string& text)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    std::string errors, type;
    // The order matters: the key may be looked up only once `v` is known to be an object.
    if (reader->parse(text.data(), text.data() + text.size(), &v, &errors) && v.isObject() && v["msgType"].isString())
        type = v["msgType"].asString();
    const FaceAnswer a = api.impl().answer(device, "session", type, text);
    return a.answered ? a.text : std::string();
}

// Gives each of the three groups `per_group` faces with ids counted up from its first. More than
// 1000 would overlap: the 1001st staff member would get 2001 and be replaced by the first of the
// block list.
void seed_face_library(FaceApi& api, int per_group, const std::string& cache_dir)
{
    // The ids and names the demo's face alarm rounds push: staff of the allow
    // list from 1001, the block list from 2001, visitors from 5001.
    struct Seed {
        int64_t group, first_id;
        const char* name;
        uint32_t colour;
    } const seeds[] = {{2, 1001, "Staff", 0x33c46a}, {3, 2001, "Barred visitor", 0xd24a4a}, {5, 5001, "Visitor", 0x4a6ad2}};
    for (const Seed& g : seeds)
        for (int i = 0; i < per_group; ++i) {
            // The colour below shifts the green byte by i * 37 & 0x3f: 0, 37, 10 for the first
            // three. As 37 is odd, all 64 values come up before one repeats, so the first 64 faces
            // of a group have different colours.
            LibraryFace f;
            f.id = g.first_id + i;
            f.group = g.group;
            // The first of the block list has the bare name; the next is "Barred visitor 2".
            f.name = g.group == 3 && i == 0 ? std::string(g.name) : std::string(g.name) + " " + std::to_string(i + 1);
            f.sex = i % 2;
            f.age = 20 + (i * 7) % 45;
            f.country = "Utopia";
            f.job = g.group == 2 ? "Staff" : "";
            f.phone = "555-01" + std::to_string(10 + i % 90);
            // One colour per face, near its group's card colour.
            f.image = colour_jpeg_base64((g.colour ^ 0x202020) ^ (uint32_t(i * 37) & 0x3f) << 8, 96, 112, cache_dir);
            add_library_face(api, f);
            // Only the first face of each group gets an extra picture, in a slightly different
            // colour. The face is added before it because add_extra_face takes its id without
            // checking it.
            if (i == 0)
                add_extra_face(api, f.id, colour_jpeg_base64(g.colour ^ 0x101010, 96, 112, cache_dir));
        }
}

} // namespace zt_devsim
