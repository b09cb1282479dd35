#include "perimeterrule.h"

using namespace parampage;

namespace {

const Field kFields[] = {
    {"ChnSwitch", 8, Kind::U8},
    {"BuzzerMooTime", 9, Kind::U8},
    {"AlarmOutTime", 10, Kind::U8},
    {"RecordDelayTime", 11, Kind::U8},
    {"AlarmOutManager", 12, Kind::U8, Save::Write, 4},
    {"RecordChannel", 16, Kind::Mask32},
    {"Record", 20, Kind::U8},
    {"ShowMessage", 21, Kind::U8},
    {"SendEmail", 22, Kind::U8},
    {"FullScreen", 23, Kind::U8},
    {"RuleSwitch", 24, Kind::U8},
    {"RuleType", 25, Kind::U8},
    {"LineTwoWay", 26, Kind::U8},
    {"RuleScene", 27, Kind::U8},
    {"Sensitive", 28, Kind::U8},
    {"NewRuleType", 29, Kind::U8},
    {"AIChannel", 30, Kind::I8},
    {"RuleLine", 32, Kind::Seg, Save::Write, 32},
    {"RecordChannel_EX", 288, Kind::Mask32, Save::Write, 8},
    {"DrawLineEnable", 320, Kind::U8},
    {"FtpLink", 321, Kind::U8},
    {"sendToFTP", 322, Kind::U8},
    {"IVALines", 323, Kind::U8},
    {"PushSwitch", 324, Kind::U8},
    {"FtpVideoLink", 325, Kind::U8},
    {"CloudPicUpload", 326, Kind::U8},
    {"CloudVideoUpload", 327, Kind::U8},
    {"AlarmOutManagerEx", 328, Kind::U8, Save::Zeroed, 32, 0, false, 3, 32},
};

} // namespace

PerimeterRule::PerimeterRule(int type) : CRecordPage(type, 424, table(kFields)) {}
