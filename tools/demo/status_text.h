// Names of the network SDK's status ids, as the SDK logs them.
#pragma once
#include <cstdint>

namespace zt_demo {

enum class StatusKind { Connection, Preview };

// The id's name, or null for an id without one. The same number names
// different things on a connection and on a preview (306 to 309).
const char* status_text(uint32_t id, StatusKind kind);

} // namespace zt_demo
