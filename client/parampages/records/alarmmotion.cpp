#include "alarmmotion.h"

#include "alarmlinkage.h"

using namespace parampage;

namespace {

// The members both the motion and the PIR record have at the same offsets.
const Field kShared[] = {
    {"Sensitivity", 8, Kind::U8},
    {"ChnSwitch", 9, Kind::U8},
    {"SendEmail", 10, Kind::U8},
    {"BuzzerMooTime", 11, Kind::U8},
    {"RecordChannel", 12, Kind::Mask32},
    {"RecordDelayTime", 16, Kind::U8},
    {"Record", 17, Kind::U8},
    {"ShowMessage", 18, Kind::U8},
    {"FullScreen", 19, Kind::U8},
    {"RegionSetting", 20, Kind::U8, Save::Write, 32},
    {"MbRow", 52, Kind::U8, Save::ReadOnly},
    {"MbCol", 53, Kind::U8, Save::ReadOnly},
    {"AlarmOut", 54, Kind::U8},
    {"AlarmOutTime", 55, Kind::U8},
    {"FtpLink", 272, Kind::U8},
    {"PushSwitch", 273, Kind::U8},
    {"WirelessAlarmSensor", 274, Kind::U8},
    {"LlluminationRing", 275, Kind::U8},
    {"AudioAlert", 276, Kind::U8},
    {"AudioSelect", 277, Kind::U8},
    {"AlarmDurationTime", 278, Kind::U8},
    {"CloudNotify", 279, Kind::U8},
    {"RecordChannel_EX", 312, Kind::Mask32, Save::Write, 8},
    {"AlarmOutManagerEx", 344, Kind::U8, Save::Write, 32, 0, false, 3, 32},
};

// The motion record's own members of bytes 280 to 311.
const Field kMotionOwn[] = {
    {"Pirflag", 280, Kind::U8, Save::ReadOnly},
    {"SensitivityExNight", 281, Kind::U8},
    {"onlySDexit", 282, Kind::U8, Save::ReadOnly},
    {"sendToFTP", 283, Kind::U8},
    {"LightLinkage", 284, Kind::U8},
    {"LoudSpeaker", 285, Kind::U8},
    {"Distance", 286, Kind::U8},
    {"PageBit", 287, Kind::U8, Save::ReadOnly},
    {"FtpVideoLink", 288, Kind::U8},
    {"CloudPicUpload", 289, Kind::U8},
    {"CloudVideoUpload", 290, Kind::U8},
    {"FTPUpload", 291, Kind::U8},
    {"Snapshot", 294, Kind::U8, Save::WhenPresent},
    {"HumanDetect", 295, Kind::U8, Save::WhenPresent},
};

// Both area forms describe the same bytes; the save takes the one the
// record's "MbRow" names.
const Field kGrid[] = {{"BlockRegion", 72, Kind::U8, Save::Write, 200}};
const Field kRectReport[] = {
    {"RectRegion.MotionNum", 72, Kind::U8, Save::Write, 4},
    {"RectRegion.Sensitivities", 108, Kind::U8, Save::Write, 4},
};

bool rect_form(const Record& rec) { return uint8_t(rd(rec, 52, 1) + 56) < 3; }

} // namespace

AlarmMotion::AlarmMotion() : AlarmMotion(516, 440, table(kMotionOwn)) {}

AlarmMotion::AlarmMotion(int type, int size, Table own) : CRecordPage(type, size, table(kShared)), m_own(own) {}

void AlarmMotion::extraToJson(const Record& rec, Json::Value& obj)
{
    toJson(m_own, rec, obj);
    alarmOutManagerToJson(rec, 56, m_dev.alarmOutNum, obj);
    toJson(table(kGrid), rec, obj);
    toJson(table(kRectReport), rec, obj);
    rectsToJson(rec, 76, obj["RectRegion"]["Rect"]);
}

bool AlarmMotion::extraFromJson(const Json::Value& obj, Record& rec)
{
    if (!fromJson(m_own, obj, rec) || !alarmOutManagerFromJson(obj, 56, m_dev.alarmOutNum, rec))
        return false;
    if (!rect_form(rec))
        return fromJson(table(kGrid), obj, rec);
    // The rectangle form writes all four; a missing member writes 0.
    for (int k = 0; k < 4; ++k) {
        int64_t v = 0;
        const Json::Value& rr = member(obj, "RectRegion");
        const Json::Value& mn = rr.isObject() && rr["MotionNum"].isArray() ? rr["MotionNum"][k] : Json::Value::nullSingleton();
        const Json::Value& se = rr.isObject() && rr["Sensitivities"].isArray() ? rr["Sensitivities"][k] : Json::Value::nullSingleton();
        if (!toInt(mn, v))
            return false;
        wr(rec, 72 + k, 1, uint64_t(v));
        if (!toInt(se, v))
            return false;
        wr(rec, 108 + k, 1, uint64_t(v));
    }
    const Json::Value& rr = member(obj, "RectRegion");
    return rectsFromJson(rr.isObject() ? rr["Rect"] : Json::Value::nullSingleton(), 76, rec);
}
