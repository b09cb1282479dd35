#include "csystemid.h"

using namespace parampage;

namespace {

const Field kSystemId[] = {
    {"systemID", 4, Kind::U32},
};

} // namespace

CSystemID::CSystemID() : CStructPage(558, 24, table(kSystemId), Read::Buffer, false) {}
