#include "videoroi.h"

#include <cstring>

using namespace parampage;

namespace {

constexpr int kType = 591, kSize = 208, kRegion = 24;

const Field kRegionFields[] = {
    {"RoiIndex", 0, Kind::U8},
    {"RoiSwitch", 1, Kind::U8},
    {"IsAbsQp", 2, Kind::U8},
    {"ROILevel", 3, Kind::U8},
    {"ROIBgFrameRate", 4, Kind::U8},
    {"Rect_x", 8, Kind::U32},
    {"Rect_y", 12, Kind::U32},
    {"Rect_w", 16, Kind::U32},
    {"Rect_h", 20, Kind::U32},
};

} // namespace

VideoRoi::VideoRoi() : CRecordPage(kType, kSize, table(kRegionFields)) {}

std::string VideoRoi::QueryAll(bool)
{
    Records& cache = records();
    cache.clear();
    // The three streams: bits 0 to 2 of the mask.
    uint8_t mask[32];
    std::memset(mask, 0, sizeof mask);
    mask[0] = 7;
    const int r = queryList(m_dev.handle, kType, kSize, mask, false, cache);
    if (r == 2)
        return "no_right";
    if (cache.empty())
        return "err";
    m_json = Json::Value(Json::objectValue);
    Json::Value& data = m_json["data"];
    data = Json::Value(Json::arrayValue);
    for (const Record& rec : cache) {
        Json::Value o(Json::objectValue);
        Json::Value& roi = o["roi"];
        roi = Json::Value(Json::arrayValue);
        for (int k = 0; k < 8; ++k) {
            const Record region(rec.begin() + 8 + kRegion * k, rec.begin() + 8 + kRegion * (k + 1));
            Json::Value g(Json::objectValue);
            toJson(m_table, region, g);
            roi.append(g);
        }
        o["StreamType"] = Json::UInt(rd(rec, 4, 4));
        o["Maxfps"] = Json::UInt(rd(rec, 200, 1));
        data.append(o);
    }
    return write(m_json);
}

int VideoRoi::SaveAll(std::string data)
{
    if (data == "null" || !hasRecords() || records().empty())
        return 0;
    Json::Value v;
    if (!parse(data, v) || !v.isObject())
        return 0;
    const Json::Value& list = member(v, "data");
    if (!list.isNull() && !list.isArray())
        return 0;
    // The cached records are walked; what the text lacks is written as 0.
    Records next = records();
    for (size_t i = 0; i < next.size(); ++i) {
        Record& rec = next[i];
        const Json::Value& e = elementAt(list, Json::ArrayIndex(i));
        if (!e.isNull() && !e.isObject())
            return 0;
        const Json::Value& roi = member(e, "roi");
        if (!roi.isNull() && !roi.isArray())
            return 0;
        for (int k = 0; k < 8; ++k) {
            const Json::Value& g = elementAt(roi, Json::ArrayIndex(k));
            if (!g.isNull() && !g.isObject())
                return 0;
            Record region(kRegion, 0);
            std::copy(rec.begin() + 8 + kRegion * k, rec.begin() + 8 + kRegion * (k + 1), region.begin());
            if (!fromJson(m_table, g.isNull() ? Json::Value(Json::objectValue) : g, region))
                return 0;
            region[0] = uint8_t(k); // regions are numbered by their place
            std::copy(region.begin(), region.end(), rec.begin() + 8 + kRegion * k);
        }
        // A record without an element still names its stream: the device
        // refuses a set whose record names none.
        if (!e.isNull()) {
            uint32_t stream = 0;
            if (!toMask(member(e, "StreamType"), stream))
                return 0;
            wr(rec, 4, 4, stream);
        }
        int64_t fps = 0;
        if (!toInt(member(e, "Maxfps"), fps))
            return 0;
        wr(rec, 200, 1, uint64_t(fps));
        wr(rec, 0, 4, kSize);
    }
    records() = next;
    return setList(m_dev.handle, kType, records());
}
