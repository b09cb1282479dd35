#include "videocover.h"

using namespace parampage;

namespace {

constexpr int kType = 509, kSize = 308, kRects = 12, kMosaic = 204, kGridBytes = 48;

const Field kCover[] = {
    {"VideoCoverSwitch", 8, Kind::Bits, Save::Write, 0, 0, false, 0, 0, 0, 2},
    {"ShelterMode", 8, Kind::Bits, Save::ReadOnly, 0, 0, false, 0, 0, 2, 2},
    {"VideoCoverNum", 9, Kind::U8, Save::ReadOnly},
    {"mosaicLevel", 11, Kind::U8, Save::WhenPresent},
    {"resWidth", 300, Kind::U32, Save::ReadOnly},
    {"resHeight", 304, Kind::U32, Save::ReadOnly},
};

const char* const kRectKeys[] = {"CoverSwitch", "x", "y", "w", "h"};

Json::Value rect_json(const Record& rec, int at, bool zero)
{
    Json::Value o(Json::objectValue);
    for (int m = 0; m < 5; ++m)
        o[kRectKeys[m]] = zero ? 0 : Json::Int(int32_t(rd(rec, at + 4 + 4 * m, 4)));
    return o;
}

// Rectangle k for every entry of the array (at most `n`).
bool rects_from_json(const Json::Value& a, int at, int n, Record& rec)
{
    if (!a.isArray())
        return false;
    for (Json::ArrayIndex k = 0; k < a.size() && int(k) < n; ++k) {
        if (!a[k].isObject())
            return false;
        for (int m = 0; m < 5; ++m) {
            int64_t i = 0;
            if (!toInt(member(a[k], kRectKeys[m]), i))
                return false;
            wr(rec, at + 24 * int(k) + 4 + 4 * m, 4, uint64_t(i));
        }
    }
    return true;
}

int mode_of(const Record& rec) { return int(rd(rec, 8, 1) >> 2) & 3; }

} // namespace

VideoCover::VideoCover() : CRecordPage(kType, kSize, table(kCover)) {}

void VideoCover::extraToJson(const Record& rec, Json::Value& obj)
{
    const int mode = mode_of(rec);
    if (mode < 2) {
        Json::Value& area = obj["VideoCoverArea"];
        area = Json::Value(Json::arrayValue);
        for (int k = 0; k < 8; ++k)
            area.append(rect_json(rec, kRects + 24 * k, mode == 1));
        Json::Value& grid = obj["regionDozer"];
        grid = Json::Value(Json::arrayValue);
        for (int k = 0; k < kGridBytes; ++k)
            grid.append(mode == 1 ? Json::UInt(rd(rec, kRects + k, 1)) : 0u);
    }
    Json::Value& mosaic = obj["VideoCoverArea2"];
    mosaic = Json::Value(Json::arrayValue);
    for (int k = 0; k < 4; ++k)
        mosaic.append(rect_json(rec, kMosaic + 24 * k, false));
}

bool VideoCover::extraFromJson(const Json::Value& obj, Record& rec)
{
    // The device's mode decides which mask data the record holds.
    const int mode = mode_of(rec);
    if (mode == 0) {
        const Json::Value& area = member(obj, "VideoCoverArea");
        if (!area.isNull() && !rects_from_json(area, kRects, 8, rec))
            return false;
    } else if (mode == 1) {
        const Json::Value& grid = member(obj, "regionDozer");
        if (!grid.isNull() && !grid.isArray())
            return false;
        for (int k = 0; k < kGridBytes; ++k) {
            uint64_t u = 0;
            if (!toUInt(elementAt(grid, Json::ArrayIndex(k)), u))
                return false;
            wr(rec, kRects + k, 1, u);
        }
    }
    const Json::Value& mosaic = member(obj, "VideoCoverArea2");
    if (!mosaic.isNull() && !rects_from_json(mosaic, kMosaic, 4, rec))
        return false;
    wr(rec, 0, 4, kSize);
    return true;
}
