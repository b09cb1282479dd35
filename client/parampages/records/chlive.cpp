#include "chlive.h"

using namespace parampage;

namespace {

constexpr int kType = 573, kSize = 1696;
constexpr int kLines1 = 264, kLines2 = 976, kLineWidth = 64;

const Field kOsd[] = {
    {"ChnNamePos_X", 8, Kind::U16},
    {"ChnNamePos_Y", 10, Kind::U16},
    {"DateTimePos_X", 12, Kind::U16},
    {"DateTimePos_Y", 14, Kind::U16},
    {"ChnName", 16, Kind::Text, Save::Write, 40},
    {"ChnNameFlag", 56, Kind::U8},
    {"PreviewTimeFlag", 57, Kind::U8},
    {"FlickerCtrl", 59, Kind::U8},
    {"DisplayRule", 60, Kind::U8},
    {"Covert", 61, Kind::U8},
    {"Transparent", 62, Kind::U8},
    {"RecTimeFlag", 63, Kind::U8},
    {"RUD_QESwitch", 64, Kind::U8},
    {"NewNameFlag", 65, Kind::U8, Save::ReadOnly},
    {"ChnName2Enable", 66, Kind::U8, Save::ReadOnly},
    {"NewOsdLenEnable", 67, Kind::U8, Save::ReadOnly},
    {"NewChNameStrlen", 68, Kind::U8, Save::ReadOnly},
    {"ShowLiveFpsFlag", 70, Kind::U8, Save::WhenPresent},
    {"signalStrength", 71, Kind::U8, Save::WhenPresent},
    {"NewChName", 72, Kind::Text, Save::Write, 128},
    {"ChnNamePosX2", 200, Kind::U16},
    {"ChnNamePosY2", 202, Kind::U16},
    {"WaterMaskPosX", 204, Kind::U16},
    {"WaterMaskPosY", 206, Kind::U16},
    {"ShowChnNameFlag2", 208, Kind::U8},
    {"ChnAlarmPosX", 212, Kind::U16, Save::WhenPresent},
    {"ChnAlarmPosY", 214, Kind::U16, Save::WhenPresent},
    {"ChnName2", 216, Kind::Text, Save::Write, 40},
    {"MulitRowOsdPosX", 256, Kind::U32},
    {"MulitRowOsdPosY", 260, Kind::U32},
    {"ShowMulitRowOsdEnable", 968, Kind::U8, Save::ReadOnly},
    {"ShowMulitRowOsdFlag", 969, Kind::U8},
    {"TypeAlignment", 970, Kind::U8},
    {"WaterMark", 971, Kind::U8},
    {"FontSize", 972, Kind::U8},
    {"ShowChnAlarmFlag", 973, Kind::U8, Save::WhenPresent},
    {"SupportChnAlarmFlag", 974, Kind::U8, Save::ReadOnly},
    {"ColorArr", 1552, Kind::U8, Save::Write, 4, 0, false, 4, 4},
    // Two nibbles of one byte, each written into its own half.
    {"TimeMode", 58, Kind::Bits, Save::Write, 0, 0, false, 0, 0, 0, 4},
    {"DateMode", 58, Kind::Bits, Save::Write, 0, 0, false, 0, 0, 4, 4},
};

void lines_to_json(const Record& rec, int at, int n, Json::Value& out)
{
    out = Json::Value(Json::arrayValue);
    for (int k = 0; k < n; ++k)
        out.append(readText(rec, at + kLineWidth * k, kLineWidth));
}

// Every line is written: a missing one stores an empty field.
bool lines_from_json(const Json::Value& v, int at, int n, Record& rec)
{
    if (!v.isNull() && !v.isArray())
        return false;
    for (int k = 0; k < n; ++k) {
        const Json::Value& line = elementAt(v, Json::ArrayIndex(k));
        if (!line.isNull() && !line.isString())
            return false;
        storeText(rec, at + kLineWidth * k, kLineWidth, line.isString() ? line.asString() : std::string());
    }
    return true;
}

} // namespace

ChLive::ChLive() : CRecordPage(kType, kSize, table(kOsd)) {}

void ChLive::extraToJson(const Record& rec, Json::Value& obj)
{
    lines_to_json(rec, kLines1, 11, obj["MulitRowOsdContent"]);
    lines_to_json(rec, kLines2, 9, obj["MulitRowOsdContent2"]);
}

bool ChLive::extraFromJson(const Json::Value& obj, Record& rec)
{
    return lines_from_json(member(obj, "MulitRowOsdContent"), kLines1, 11, rec) &&
           lines_from_json(member(obj, "MulitRowOsdContent2"), kLines2, 9, rec);
}
