#include "kesroreport.h"

using namespace parampage;

namespace {

const Field kReport[] = {
    {"ReportIpAddr1", 4, Kind::Text, Save::Write, 64},
    {"ReportIpAddr2", 68, Kind::Text, Save::Write, 64},
    {"Port1", 132, Kind::U32},
    {"Port2", 136, Kind::U32},
    {"ReportTypeMask", 140, Kind::U32, Save::ReadOnly},
    {"ReportType", 144, Kind::U32},
    {"ReportPeriod", 148, Kind::U8},
    {"EnableReport", 149, Kind::I8},
};

} // namespace

KESROReport::KESROReport() : CStructPage(810, 160, table(kReport), Read::Buffer, false) {}
