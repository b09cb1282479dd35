#pragma once
#include <cstdint>
namespace ztnet {
// The name of a connection status id, also the text logged with it.
const char* status_name(uint32_t id);
}
