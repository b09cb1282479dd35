#include "sysparamserial.h"

using namespace parampage;

namespace {

// Every key is written on save: a missing one writes 0.
const Field kSerial[] = {
    {"Protocol", 4, Kind::I8}, {"Baudrate", 5, Kind::I8}, {"DataBit", 6, Kind::I8},  {"StopBit", 7, Kind::I8},
    {"Check", 8, Kind::I8},    {"KbSwitch", 9, Kind::I8}, {"FlowCtrl", 10, Kind::I8},
};

} // namespace

SysParamSerial::SysParamSerial() : CStructPage(504, 12, table(kSerial), Read::Buffer, true) {}
