#include "fisheye.h"

using namespace parampage;

namespace {

constexpr int kType = 711, kSize = 80;

const Field kFishEye[] = {
    {"code_mode", 4, Kind::U8},
    {"cur_pos", 5, Kind::U8},
    {"bsave_pos", 6, Kind::U8},
    {"mount_mode_0", 16, Kind::U8},
    {"show_mode_0", 17, Kind::U8},
    {"mount_mode_1", 32, Kind::U8},
    {"show_mode_1", 33, Kind::U8},
};

} // namespace

FishEye::FishEye() : CRecordPage(kType, kSize, table(kFishEye)) {}

std::string FishEye::QueryAll(bool)
{
    Record rec(kSize, 0);
    wr(rec, 0, 4, kSize);
    const int r = queryStruct(m_dev.handle, kType, rec);
    if (r == 0)
        return "err";
    if (r == 2)
        return "no_right";
    records().assign(1, rec);
    Json::Value o(Json::objectValue);
    toJson(m_table, rec, o);
    Json::Value& pos = o["pos"];
    pos = Json::Value(Json::arrayValue);
    for (int k = 0; k < 4; ++k) {
        Json::Value p(Json::objectValue);
        const char* names[] = {"x", "y", "w", "h"};
        for (int m = 0; m < 4; ++m)
            p[names[m]] = Json::Int(int16_t(rd(rec, 48 + 8 * k + 2 * m, 2)));
        pos.append(p);
    }
    return write(o);
}

int FishEye::SaveAll(std::string data)
{
    Json::Value v;
    Record rec;
    if (!takeStruct(data, v, rec))
        return 0;
    const Json::Value& pos = member(v, "pos");
    if (!pos.isNull() && !pos.isArray())
        return 0;
    for (int k = 0; k < 4; ++k) {
        const Json::Value& p = elementAt(pos, Json::ArrayIndex(k));
        if (!p.isNull() && !p.isObject())
            return 0;
        const char* names[] = {"x", "y", "w", "h"};
        for (int m = 0; m < 4; ++m) {
            int64_t i = 0;
            if (!toInt(member(p, names[m]), i))
                return 0;
            wr(rec, 48 + 8 * k + 2 * m, 2, uint64_t(i));
        }
    }
    wr(rec, 0, 4, kSize);
    return storeStruct(rec);
}
