// The landed pages of the registry, by id. A page not landed is not listed:
// requests for it answer -11.
#pragma once

#include <vector>

class CParamBase;

namespace parampage {

struct PageMaker {
    int id;
    CParamBase* (*make)();
};

const std::vector<PageMaker>& pageMakers();
// The pages of the network settings.
void addNetworkPages(std::vector<PageMaker>& makers);
// The pages of a recorder's IP channels, recording and outputs.
void addRecorderPages(std::vector<PageMaker>& makers);
// The system pages: date and time, device and disk information, maintenance.
void addSystemPages(std::vector<PageMaker>& makers);
// The smart analysis pages and the sound and lens occlusion alarms.
void addSmartPages(std::vector<PageMaker>& makers);

} // namespace parampage
