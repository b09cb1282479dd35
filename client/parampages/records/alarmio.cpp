#include "alarmio.h"

#include "alarmlinkage.h"

using namespace parampage;

namespace {

const Field kIo[] = {
    {"StructSize", 0, Kind::U32, Save::ReadOnly},
    {"IoAlarmSet", 8, Kind::U8},
    {"AlarmOut", 9, Kind::U8},
    {"AlarmOutTime", 10, Kind::U8},
    {"BuzzerMooTime", 11, Kind::U8},
    {"RecordChannel", 12, Kind::Mask32},
    {"RecordDelayTime", 16, Kind::U8},
    {"ShowMessage", 17, Kind::U8},
    {"SendEmail", 18, Kind::U8},
    {"FullScreen", 19, Kind::U8},
    {"Record", 36, Kind::U8},
    {"AlarmIO", 37, Kind::U8},
    {"FtpLink", 38, Kind::U8},
    {"c2CloudNotify", 39, Kind::U8, Save::WhenPresent},
    {"RecordChannel_EX", 40, Kind::Mask32, Save::Write, 8},
    {"PushSwitch", 72, Kind::U8},
    {"sendToFTP", 73, Kind::U8},
    {"FtpVideoLink", 74, Kind::U8},
    {"CloudPicUpload", 75, Kind::U8},
    {"CloudVideoUpload", 76, Kind::U8},
    {"FTPUpload", 77, Kind::U8},
    {"Snapshot", 78, Kind::U8, Save::WhenPresent},
};

} // namespace

AlarmIO::AlarmIO() : CRecordPage(518, 136, table(kIo)) {}

// IP cameras keep their alarm inputs under 531.
int AlarmIO::typeOfDevice() const { return m_dev.deviceKind == 4 ? 531 : 518; }

std::string AlarmIO::QueryAll(bool defaults)
{
    m_type = typeOfDevice();
    return CRecordPage::QueryAll(defaults);
}

int AlarmIO::SaveAll(std::string data)
{
    m_type = typeOfDevice();
    return CRecordPage::SaveAll(data);
}

void AlarmIO::extraToJson(const Record& rec, Json::Value& obj)
{
    if (outputCount(m_dev.alarmOutNum) >= 2)
        alarmOutManagerToJson(rec, 20, m_dev.alarmOutNum, obj);
}

bool AlarmIO::extraFromJson(const Json::Value& obj, Record& rec)
{
    // With one output the web client sends the array too: byte 20 is written.
    return alarmOutManagerFromJson(obj, 20, m_dev.alarmOutNum, rec);
}
