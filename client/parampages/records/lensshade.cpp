#include "lensshade.h"

#include "alarmlinkage.h"

using namespace parampage;

namespace {

const Field kFields[] = {
    {"ODSwitch", 8, Kind::U8},
    {"Sensitivity", 9, Kind::U8},
    {"EmailLink", 10, Kind::U8},
    {"FtpLink", 11, Kind::U8},
    {"Alarmout", 12, Kind::U8},
    {"LatchTime", 13, Kind::U8},
    {"sendToFTP", 14, Kind::U8},
    {"RecordDelayTime", 15, Kind::U8},
    {"ShowMessage", 16, Kind::U8},
    {"FullScreen", 17, Kind::U8},
    {"RecordSwitch", 18, Kind::U8},
    {"BuzzerMooTime", 19, Kind::U8},
    {"RecordChannel", 24, Kind::Mask32, Save::Zeroed, 8},
    {"FtpVideoLink", 73, Kind::U8},
    {"CloudPicUpload", 74, Kind::U8},
    {"CloudVideoUpload", 75, Kind::U8},
};

} // namespace

LensShade::LensShade() : CRecordPage(592, 88, table(kFields)) {}

std::string LensShade::QueryAll(bool defaults)
{
    (void)defaults;
    return CRecordPage::QueryAll(false);
}

void LensShade::StructToJson(int i)
{
    CRecordPage::StructToJson(i);
    m_json.removeMember("ch");
}

void LensShade::extraToJson(const Record& rec, Json::Value& obj)
{
    alarmOutManagerToJson(rec, 56, m_dev.alarmOutNum, obj);
}

bool LensShade::extraFromJson(const Json::Value& obj, Record& rec)
{
    return alarmOutManagerFromJson(obj, 56, m_dev.alarmOutNum, rec);
}
