#include "soundalarm.h"

#include "alarmlinkage.h"
#include "weekschedule.h"

using namespace parampage;

namespace {

const Field kFields[] = {
    {"AudioAlarmSwitch", 8, Kind::U8},
    {"RiseSwitch", 9, Kind::U8},
    {"SoundIntensity", 10, Kind::U8},
    {"RiseSensitivity", 11, Kind::U8},
    {"DeclineSensitivity", 12, Kind::U8},
    {"DeclineSwitch", 13, Kind::U8},
    {"AlarmOut", 14, Kind::U8},
    {"AlarmOutTime", 15, Kind::U8},
    {"RecordSwitch", 16, Kind::U8},
    {"RecordDelayTime", 17, Kind::U8},
    {"EmailLink", 18, Kind::U8},
    {"FtpUploadSwitch", 19, Kind::U8},
    {"AudioInputEnable", 20, Kind::U8},
    {"BuzzerMooTime", 21, Kind::U8},
    {"sendToFTP", 22, Kind::U8, Save::WhenPresent},
    {"Snapshot", 23, Kind::U8, Save::WhenPresent},
    {"RecordChannel", 408, Kind::Mask32, Save::Zeroed, 8},
    {"ShowMessage", 440, Kind::U8},
    {"FullScreen", 441, Kind::U8},
    {"FtpVideoLink", 459, Kind::U8},
    {"CloudPicUpload", 460, Kind::U8},
    {"CloudVideoUpload", 461, Kind::U8},
};

const ScheduleKind kSound[] = {{"Sound", "SoundLo", "SoundHi", 0}};
constexpr WeekCells kWeek{24, 1};

} // namespace

SoundAlarm::SoundAlarm() : CRecordPage(861, 664, table(kFields)) {}

void SoundAlarm::extraToJson(const Record& rec, Json::Value& obj)
{
    alarmOutManagerToJson(rec, 442, m_dev.alarmOutNum, obj);
    weekToJson(rec, kWeek, kSound[0], obj);
}

bool SoundAlarm::extraFromJson(const Json::Value& obj, Record& rec)
{
    return alarmOutManagerFromJson(obj, 442, m_dev.alarmOutNum, rec) &&
           weekFromJson(obj, kWeek, kSound, CellRebuild::Cleared, rec);
}
