#include "ieeex.h"

using namespace parampage;

namespace {

const Field kIeee[] = {
    {"Ieee8021xSwitch", 4, Kind::U8},
    {"EapolVersion", 36, Kind::U32},
    {"EapId", 40, Kind::Text, Save::Write, 32},
    {"Password", 72, Kind::Text, Save::Write, 32},
};

} // namespace

IEEEX::IEEEX() : CStructPage(819, 104, table(kIeee), Read::CallbackMask, false) {}
