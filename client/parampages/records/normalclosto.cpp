#include "normalclosto.h"

using namespace parampage;

namespace {

const Field kCloud[] = {
    {"key0", 4, Kind::Text, Save::Write, 64},
    {"key1", 68, Kind::Text, Save::Write, 64},
    {"secret0", 196, Kind::Text, Save::Write, 64},
    {"secret1", 260, Kind::Text, Save::Write, 64},
    {"Enable", 388, Kind::U8},
    {"CloudType", 389, Kind::U8},
    {"TimeTrigger", 390, Kind::U8},
    {"MotionEnable", 391, Kind::U8},
    {"DriveName", 392, Kind::Text, Save::Write, 32},
    {"Channel", 424, Kind::Mask32},
    {"FTPPATH", 428, Kind::Text, Save::Write, 36},
    {"Channel_EX", 464, Kind::U32, Save::Zeroed, 8},
};

} // namespace

NormalCloSto::NormalCloSto() : CStructPage(563, 496, table(kCloud), Read::Buffer, false) {}
