#include "showintell.h"

using namespace parampage;

namespace {

const Field kFields[] = {
    {"FunSwitchDisplay", 8, Kind::U32, Save::ReadOnly},  {"RecordDisplay", 12, Kind::U32, Save::ReadOnly},
    {"EmailDisplay", 16, Kind::U32, Save::ReadOnly},     {"AlarmOutDisplay", 20, Kind::U32, Save::ReadOnly},
    {"AlramDisplay", 24, Kind::U32, Save::ReadOnly},     {"InCountDisplay", 28, Kind::U32, Save::ReadOnly},
    {"OutCountDisplay", 32, Kind::U32, Save::ReadOnly},  {"SceneDisplay", 36, Kind::U8, Save::ReadOnly},
    {"CloudVideoIsUsed", 37, Kind::U8, Save::ReadOnly},  {"CloudPictureIsUsed", 38, Kind::U8, Save::ReadOnly},
    {"FtpVideoIsUsed", 39, Kind::U8, Save::ReadOnly},    {"FtpPictureIsUsed", 40, Kind::U8, Save::ReadOnly},
};

} // namespace

ShowIntell::ShowIntell() : CRecordPage(708, 288, table(kFields)) {}
