#include "platformset.h"

using namespace parampage;

namespace {

const Field kPlatform[] = {
    {"PlatPuid", 4, Kind::Text, Save::Write, 36},
    {"PlatAddr", 40, Kind::Text, Save::Write, 36},
    {"PlatPort", 76, Kind::U32},
    {"PlatSelect", 80, Kind::I8},
    {"PlatEnable", 81, Kind::I8},
    {"PlatProtocol", 82, Kind::I8},
};

} // namespace

PlatformSet::PlatformSet() : CStructPage(529, 88, table(kPlatform), Read::Buffer, false) {}
