#include "goodslostlegacy.h"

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
    {"RuleScene", 26, Kind::U8},
    {"Sensitive", 27, Kind::U8},
    {"NewRuleType", 28, Kind::U8},
    {"AIChannel", 29, Kind::I8},
    {"DrawLineEnable", 31, Kind::U8},
    {"RuleRectEnable", 32, Kind::U8, Save::Write, 8},
    {"RuleRect", 40, Kind::SegEach, Save::Write, 32},
    {"RecordChannel_EX", 296, Kind::Mask32, Save::Write, 8},
    {"AlarmOutManagerEx", 328, Kind::U8, Save::Zeroed, 32, 0, false, 3, 32},
    {"FtpLink", 424, Kind::U8},
    {"sendToFTP", 425, Kind::U8},
    {"IVALines", 426, Kind::U8},
    {"PushSwitch", 427, Kind::U8},
    {"DetonateTime", 428, Kind::U8},
    {"FtpVideoLink", 429, Kind::U8},
    {"CloudPicUpload", 430, Kind::U8},
    {"CloudVideoUpload", 431, Kind::U8},
};

} // namespace

GoodsLostLegacy::GoodsLostLegacy() : CRecordPage(568, 432, table(kFields)) {}
