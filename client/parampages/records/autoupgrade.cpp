#include "autoupgrade.h"

using namespace parampage;

namespace {

const Field kUpgrade[] = {
    {"AutoUpgradeEnable", 4, Kind::I8},
    {"AutoUpgradePrompt", 5, Kind::I8},
    {"DeviceType", 16, Kind::Text, Save::ReadOnly, 36},
    {"SoftwareVer", 52, Kind::Text, Save::ReadOnly, 36},
};

} // namespace

AutoUpgrade::AutoUpgrade() : CStructPage(556, 88, table(kUpgrade), Read::Buffer, true) {}
