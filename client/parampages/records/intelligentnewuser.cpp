#include "intelligentnewuser.h"

using namespace parampage;

namespace {

const Field kFields[] = {
    {"delaycount", 8, Kind::U32},
    {"misscount", 12, Kind::U32},
    {"rminsize_w", 16, Kind::U32},
    {"rminsize_h", 20, Kind::U32},
    {"rmaxsize_w", 24, Kind::U32},
    {"rmaxsize_h", 28, Kind::U32},
    {"pminsize", 32, Kind::U32},
    {"pmaxsize", 36, Kind::U32},
    {"cropused", 40, Kind::U32},
    {"tframeNum", 44, Kind::U32},
    {"Rect.x", 48, Kind::I16},
    {"Rect.y", 50, Kind::I16},
    {"Rect.w", 52, Kind::I16},
    {"Rect.h", 54, Kind::I16},
    {"HGIntSwitch", 56, Kind::U8},
    {"SnapShotMode", 64, Kind::U32},
    {"SnapShotFrame", 68, Kind::U32, Save::Write, 2},
    {"SavePic", 76, Kind::U32},
};

} // namespace

IntelligentNewUser::IntelligentNewUser() : CRecordPage(826, 208, table(kFields)) {}
