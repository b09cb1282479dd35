#include "imgctrl.h"

using namespace parampage;

namespace {

constexpr int kImage = 587, kImageSize = 104, kCamMode = 712, kCamModeSize = 336, kBlock = 24;

// The members an image block of the camera-mode record shares with the image
// record; the block form leaves "HideRotate" and the seconds alone.
#define IMG_COMMON                                                                                                     \
    {"IRCutMode", 8, Kind::U8}, {"IRCutDelay", 9, Kind::U8}, {"IRCutSensitive", 10, Kind::U8},                          \
        {"Mirror", 11, Kind::U8}, {"Flip", 12, Kind::U8}, {"Rotate", 13, Kind::U8}, {"BackLightMode", 14, Kind::U8},    \
        {"BackLightLevel", 15, Kind::U8}, {"R3dnrMode", 16, Kind::U8}, {"R3dnrThreshTarget", 17, Kind::U8},             \
        {"DwdrMode", 18, Kind::U8}, {"DwdrStrength", 19, Kind::U8}, {"GainControlMode", 20, Kind::U8},                  \
        {"WBMode", 21, Kind::U8}, {"Rgain", 22, Kind::U8}, {"Ggain", 23, Kind::U8}, {"Bgain", 24, Kind::U8},            \
        {"ShutterMode", 25, Kind::U8}, {"AgcMode", 27, Kind::U8, Save::ReadOnly},                                       \
        {"eShutterSpeed", 28, Kind::I32}, {"FlickerCtrl", 32, Kind::U8}, {"DefogMode", 33, Kind::U8},                  \
        {"DefogStrength", 34, Kind::U8}, {"IRISMode", 35, Kind::U8}, {"autoFocus", 36, Kind::U8},                       \
        {"LEDEnable", 37, Kind::U8}, {"StartTime.Hour", 38, Kind::U8}, {"StartTime.Minute", 39, Kind::U8},             \
        {"EndTime.Hour", 42, Kind::U8}, {"EndTime.Minute", 43, Kind::U8}, {"GainSwitch", 47, Kind::U8},                \
        {"ColorGain", 48, Kind::U8}, {"BrightGain", 49, Kind::U8}, {"R2dnrMode", 50, Kind::U8},                         \
        {"DefogFakeLottery", 51, Kind::U8}, {"BackLightZone", 54, Kind::U8}, {"AntiShakeEnable", 55, Kind::U8},         \
        {"AntiShakeLevel", 56, Kind::U8}, {"AntiShakeLevelFlag", 57, Kind::U8, Save::ReadOnly},                         \
        {"BackLightLevelCheck", 58, Kind::U8, Save::ReadOnly}, {"WDRFlag", 59, Kind::U8, Save::ReadOnly},               \
        {"HLCSwitch", 60, Kind::U8}, {"HLCStrength", 61, Kind::U8},                                                     \
        {"IRLEDBrightness", 62, Kind::U8, Save::WhenPresent}, {"IRLEDStrength", 63, Kind::U8, Save::WhenPresent},       \
        {"IRLEDStrengthEx", 64, Kind::U8, Save::WhenPresent}, {"IRLEDNum", 65, Kind::U8, Save::ReadOnly}

const Field kImageFields[] = {
    IMG_COMMON,
    {"StartTime.Second", 40, Kind::U8},
    {"EndTime.Second", 44, Kind::U8},
    {"HideRotate", 46, Kind::U8},
};
const Field kBlockFields[] = {IMG_COMMON};

// A block of the camera-mode record as a record of its own.
Record block_of(const Record& rec, int k)
{
    const size_t at = size_t(kBlock + kImageSize * k);
    if (rec.size() < at + kImageSize)
        return Record(kImageSize, 0);
    return Record(rec.begin() + long(at), rec.begin() + long(at + kImageSize));
}

} // namespace

ImgCtrl::ImgCtrl() : CRecordPage(kImage, kImageSize, table(kImageFields)) {}

void ImgCtrl::forgetDevice(const void* key)
{
    CRecordPage::forgetDevice(key);
    m_camModes.erase(key);
}

void ImgCtrl::StructToJson(int i) { CRecordPage::StructToJson(i); }

bool ImgCtrl::extraFromJson(const Json::Value&, Record& rec)
{
    wr(rec, 0, 4, kImageSize);
    return true;
}

void ImgCtrl::CamModeStructToJson(int i)
{
    const Record& rec = m_camModes[m_dev.key][size_t(i)];
    m_json = Json::Value(Json::objectValue);
    m_json["ch"] = i;
    m_json["mode"] = Json::UInt(rd(rec, 8, 1));
    Json::Value& items = m_json["item"];
    items = Json::Value(Json::arrayValue);
    for (int k = 0; k < 3; ++k) {
        Json::Value o(Json::objectValue);
        toJson(table(kImageFields), block_of(rec, k), o);
        items.append(o);
    }
}

std::string ImgCtrl::QueryAll(std::string data)
{
    Json::Value req;
    if (!parse(data, req))
        return "err";
    const Json::Value& d = member(req, "isDefault");
    if (!d.isNull() && !d.isBool() && !d.isNumeric())
        return "err";
    const bool defaults = d.isBool() ? d.asBool() : d.isNumeric() && d.asDouble() != 0;
    Records& cache = m_camModes[m_dev.key];
    cache.clear();
    uint8_t mask[32];
    allChannels(mask);
    const int r = queryList(m_dev.handle, kCamMode, kCamModeSize, mask, defaults, cache);
    if (r == 0)
        return "err";
    if (r == 2 && !defaults)
        return "no_right";
    Json::Value a(Json::arrayValue);
    for (int i = 0; i < int(cache.size()); ++i) {
        CamModeStructToJson(i);
        a.append(m_json);
    }
    return write(a);
}

std::string ImgCtrl::QueryOne(int channel)
{
    if (channel < 0 || channel > 255)
        return "err";
    uint8_t mask[32];
    oneChannel(mask, channel);
    Records got;
    const int r = queryList(m_dev.handle, kImage, kImageSize, mask, false, got);
    if (r == 2)
        return "no_right";
    if (r == 0 || got.empty())
        return "err";
    // The reply replaces a cached record; a channel never cached is answered alone.
    Records& cache = records();
    if (size_t(channel) < cache.size())
        cache[size_t(channel)] = got.front();
    m_json = Json::Value(Json::objectValue);
    m_json["ch"] = channel;
    toJson(m_table, got.front(), m_json);
    return write(m_json);
}

int ImgCtrl::SaveAll(std::string data)
{
    if (data == "null")
        return 0;
    Json::Value v;
    if (!parse(data, v) || !v.isArray())
        return 0;
    const Json::Value& first = elementAt(v, 0);
    if (!first.isNull() && !first.isObject())
        return 0;
    if (member(first, "mode").isNull())
        return saveImage(v);
    return saveCamMode(v);
}

int ImgCtrl::saveImage(const Json::Value& v)
{
    if (!hasRecords() || records().empty())
        return 0;
    if (v.size() >= 2) {
        Records next;
        if (!applyArray(write(v), next))
            return 0;
        records() = next;
        return setList(m_dev.handle, kImage, records());
    }
    if (v.empty())
        return 0;
    // One element: that channel's record alone.
    int64_t ch = -1;
    if (!toInt(member(v[0], "ch"), ch) || ch < 0 || ch >= int64_t(records().size()))
        return 0;
    Record rec = records()[size_t(ch)];
    if (!fromJson(m_table, v[0], rec))
        return 0;
    wr(rec, 0, 4, kImageSize);
    records()[size_t(ch)] = rec;
    Records one{rec};
    return setList(m_dev.handle, kImage, one);
}

int ImgCtrl::saveCamMode(const Json::Value& v)
{
    auto it = m_camModes.find(m_dev.key);
    if (it == m_camModes.end() || it->second.empty() || v.size() > it->second.size())
        return 0;
    Records next = it->second;
    for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
        const Json::Value& e = v[i];
        if (!e.isObject())
            return 0;
        Record& rec = next[i];
        int64_t mode = 0;
        if (!toInt(member(e, "mode"), mode))
            return 0;
        wr(rec, 8, 1, uint64_t(mode));
        const Json::Value& items = member(e, "item");
        if (!items.isNull() && !items.isArray())
            return 0;
        for (int k = 0; k < 3; ++k) {
            const Json::Value& item = elementAt(items, Json::ArrayIndex(k));
            Record b = block_of(rec, k);
            if (!fromJson(table(kBlockFields), item.isNull() ? Json::Value(Json::objectValue) : item, b))
                return 0;
            std::copy(b.begin(), b.end(), rec.begin() + long(kBlock + kImageSize * k));
        }
        wr(rec, 0, 4, kCamModeSize);
    }
    it->second = next;
    return setList(m_dev.handle, kCamMode, it->second);
}
