#include "alarmptz.h"

#include <utility>

using namespace parampage;

namespace {

constexpr int kItemSize = 112, kPresetTableSize = 65544;

const Field kItem[] = {
    {"ChnSwitch", 8, Kind::U8},
    {"MotionLinkage", 9, Kind::U8},
    {"IOLinkage", 10, Kind::U8},
    {"PIRLinkage", 11, Kind::U8},
    {"IntelliLinkage", 12, Kind::U8},
};
// The rows: a missing key or entry writes 0.
const Field kRows[] = {
    {"AlarmLinkagePtzChn", 16, Kind::U8, Save::Write, 32},
    {"LinkagePtzPointIndex", 48, Kind::U8, Save::Write, 32},
    {"AlarmLinkPtzEnable", 80, Kind::U8, Save::Write, 32},
};

} // namespace

AlarmPtz::AlarmPtz() : CRecordPage(814, kItemSize, table(kItem)) {}

void AlarmPtz::forgetDevice(const void* key)
{
    CRecordPage::forgetDevice(key);
    m_presets.erase(key);
}

void AlarmPtz::extraToJson(const Record& rec, Json::Value& obj) { toJson(table(kRows), rec, obj); }

bool AlarmPtz::extraFromJson(const Json::Value& obj, Record& rec)
{
    for (int k = 16; k < kItemSize; ++k)
        rec[size_t(k)] = 0;
    return fromJson(table(kRows), obj, rec);
}

std::string AlarmPtz::QueryAll(bool defaults)
{
    Records& cache = records();
    cache.clear();
    Record& presets = m_presets[m_dev.key];
    presets.assign(kPresetTableSize, 0);
    uint8_t mask[32];
    allChannels(mask);
    const int r = queryStructList(m_dev.handle, m_type, presets, kItemSize, mask, defaults, cache);
    if (r == 0)
        return "err";
    if (r == 2 && !defaults)
        return "no_right";
    Json::Value out(Json::objectValue);
    Json::Value& all = out["AllChData"];
    all = Json::Value(Json::arrayValue);
    for (int i = 0; i < int(cache.size()); ++i) {
        StructToJson(i);
        all.append(m_json);
    }
    Json::Value& table = out["NoChData"];
    table = Json::Value(Json::arrayValue);
    for (int c = 0; c < 256; ++c) {
        Json::Value row(Json::arrayValue);
        for (int p = 0; p < 256; ++p)
            row.append(Json::UInt(presets[size_t(8 + c * 256 + p)]));
        table.append(std::move(row)); // a copy of each 256-entry row cost as much as building it
    }
    return write(out);
}
