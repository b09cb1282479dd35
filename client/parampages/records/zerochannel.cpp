#include "zerochannel.h"

using namespace parampage;

namespace {

const Field kZero[] = {
    {"ChnName", 4, Kind::Text, Save::Write, 64},
    {"Position", 68, Kind::U8},
    {"fps", 69, Kind::U8},
    {"resolution", 70, Kind::U8},
    {"zeroChnSwitch", 71, Kind::U8},
    {"bitrate", 72, Kind::U8},
    {"SplitMode", 73, Kind::U8},
    {"DwellTime", 74, Kind::U8},
    {"ChnList", 80, Kind::U8, Save::Zeroed, 256},
};

} // namespace

ZeroChannel::ZeroChannel() : CStructPage(601, 352, table(kZero), Read::Self, false) {}
