#include "quilmwifi.h"

using namespace parampage;

namespace {

const Field kWifi[] = {
    {"channel", 4, Kind::U32},
    {"region", 16, Kind::U8},
    {"wifiVersion", 17, Kind::Text, Save::ReadOnly, 39},
};

} // namespace

QuilmWifi::QuilmWifi() : CStructPage(717, 56, table(kWifi), Read::Buffer, true) {}
