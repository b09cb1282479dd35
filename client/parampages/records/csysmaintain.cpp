#include "csysmaintain.h"

using namespace parampage;

namespace {

const Field kMaintain[] = {
    {"time_0", 4, Kind::I8},
    {"time_1", 5, Kind::I8},
    {"time_2", 6, Kind::I8},
    {"automaintain", 8, Kind::I8},
    {"maintainperiod1", 9, Kind::I8},
    {"maintainperiod2", 10, Kind::I8},
    {"defaultuserid", 11, Kind::I8},
    {"EnabledUserList", 12, Kind::I8, Save::ReadOnly},
    {"EnableUser", 13, Kind::I8, Save::ReadOnly},
    {"TimeFormat", 14, Kind::I8, Save::ReadOnly},
    {"UserName_0", 16, Kind::Text, Save::ReadOnly, 32},
    {"UserName_1", 48, Kind::Text, Save::ReadOnly, 32},
    {"UserName_2", 80, Kind::Text, Save::ReadOnly, 32},
    {"UserName_3", 112, Kind::Text, Save::ReadOnly, 32},
    {"UserName_4", 144, Kind::Text, Save::ReadOnly, 32},
    {"UserName_5", 176, Kind::Text, Save::ReadOnly, 32},
    {"UserName_6", 208, Kind::Text, Save::ReadOnly, 32},
    {"IRLed", 272, Kind::I8},
};

} // namespace

CSysMaintain::CSysMaintain() : CStructPage(525, 400, table(kMaintain), Read::Buffer, true) {}
