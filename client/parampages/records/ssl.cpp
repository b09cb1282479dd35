#include "ssl.h"

using namespace parampage;

namespace {

const Field kSsl[] = {
    {"HttpsType", 4, Kind::U32},
    {"HttpsSwitch", 8, Kind::U8},
    {"HttpsPort", 12, Kind::U32},
};

} // namespace

SSL::SSL() : CStructPage(822, 16, table(kSsl), Read::CallbackMask, false) {}
