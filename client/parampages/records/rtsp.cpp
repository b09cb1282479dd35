#include "rtsp.h"

using namespace parampage;

namespace {

// Bytes 84 to 87 (the external port) belong to the network base page.
const Field kRtsp[] = {
    {"RtspPort", 4, Kind::U32},
    {"enAuthMode", 8, Kind::U32},
    {"RtspEnable", 12, Kind::U32},
    {"RtspUserName", 16, Kind::Text, Save::Write, 32},
    {"RtspPassword", 48, Kind::Text, Save::Write, 32},
    {"Checkflag", 80, Kind::U8},
    {"anonymousLogin", 81, Kind::U8},
    {"IpEyeEnable", 82, Kind::U8},
};

} // namespace

RTSP::RTSP() : CStructPage(548, 88, table(kRtsp), Read::Buffer, true) {}
