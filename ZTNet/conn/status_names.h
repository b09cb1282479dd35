// Names of the connection status ids: one table made from the ZTNetStatus
// enum, used by the SDK's log lines and by tools/demo.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ztnet {

struct StatusName {
    uint32_t id;
    const char* name;
};

// Every enumerator in the enum's order, then the ids the SDK logs without
// one. An id may have two names (309: a playback's, then a preview's).
const StatusName* status_names(size_t* count);

// The id's first name, also the text logged with it; "" for none.
const char* status_name(uint32_t id);
// The id's name on a preview callback (its last name); null for none.
const char* preview_status_name(uint32_t id);

} // namespace ztnet
