#include "captureset.h"

using namespace parampage;

namespace {

// The six resolution entries (12 bytes each from 16): 0 to 2 the main
// stream's, 3 to 5 the sub stream's; width at 4, height at 6.
const Field kFields[] = {
    {"ChnEnable", 8, Kind::U8},
    {"ManualEnable", 9, Kind::U8},
    {"StreamType", 10, Kind::U8},
    {"NormalCapInterv", 11, Kind::U8},
    {"AlarmCapInterv", 12, Kind::U8},
    {"HideStreamType", 13, Kind::U8, Save::ReadOnly},
    {"AlarmCapEncIndex", 14, Kind::U8, Save::WhenPresent},
    {"AlarmCapQuality", 15, Kind::U8, Save::WhenPresent},
    {"MainResolutionWidth", 20, Kind::U16, Save::ReadOnly, 3, 12},
    {"MainResolutionHeight", 22, Kind::U16, Save::ReadOnly, 3, 12},
    {"SubResolutionWidth", 56, Kind::U16, Save::ReadOnly, 3, 12},
    {"SubResolutionHeight", 58, Kind::U16, Save::ReadOnly, 3, 12},
    {"FileName", 88, Kind::Text, Save::WhenPresent, 64},
    {"FileMode", 152, Kind::U8, Save::WhenPresent},
    {"PhotoSize", 153, Kind::U8, Save::WhenPresent},
    {"EmailCapEnable", 154, Kind::U8, Save::WhenPresent},
    {"FTPCapEnable", 155, Kind::U8, Save::WhenPresent},
    {"EmailCapInterv", 160, Kind::U32, Save::WhenPresent},
    {"FTPCapInterv", 164, Kind::U32, Save::WhenPresent},
};

} // namespace

CaptureSet::CaptureSet() : CRecordPage(598, 344, table(kFields)) {}
