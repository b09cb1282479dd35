// The yes-or-no questions about a logged-in device of the maker: whether the
// logged-in account has a right on a channel, and whether the device or one
// of its channels can do something. Both read only what the device object
// holds from the login reply and the device's reports; neither talks to the
// device. The device object asks the same questions ("new record search",
// "new record download") before it starts record searches and downloads.
#pragma once

#include <cstdint>
#include <string>

class CZTDevice;

namespace ztbackend {

// {"term", "channel"} requests: 1 or 0; 0 also for a text that is not JSON
// and an unknown term.
int has_authority(CZTDevice& device, const char* json);
int has_ability(CZTDevice& device, const char* json);

// The same questions with the term and channel already read.
bool authority(CZTDevice& device, const std::string& term, uint64_t channel);
bool ability(CZTDevice& device, const std::string& term, uint64_t channel);

} // namespace ztbackend
