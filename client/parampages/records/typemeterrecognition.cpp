#include "typemeterrecognition.h"

using namespace parampage;

namespace {

const Field kFields[] = {
    {"left", 8, Kind::I32},     {"top", 12, Kind::I32},        {"width", 16, Kind::I32},
    {"height", 20, Kind::I32},  {"begangle", 24, Kind::I32},   {"anglescale", 28, Kind::I32},
    {"initv", 32, Kind::I32},   {"valuescale", 36, Kind::I32}, {"Enable", 40, Kind::I8},
};

} // namespace

TypeMeterRecognition::TypeMeterRecognition() : CRecordPage(724, 48, table(kFields)) {}
