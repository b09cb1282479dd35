// The readers and the packer of parameter records (exposed for tests).
#pragma once
#include "ZTNet.h"

#include <cstdint>
#include <vector>

namespace ztnet {

// A query reply body: u32 T, the main record, then optionally u32 B and
// list elements {u32 E, item}. false on any length that does not add up,
// after the callbacks already made.
bool ParseParamReply(const uint8_t* body, uint32_t length, uint32_t struct_size, ZTNetParamStructCallback struct_cb,
                     uint32_t list_size, ZTNetParamListCallback list_cb, void* user, uint32_t type);

// The reply of a temporary query of sub type 0.
bool ParseTemporaryParamReply(const uint8_t* body, uint32_t length, void* destination, uint32_t struct_size,
                              ZTNetTemporaryParamCallback struct_cb, uint32_t list_size,
                              ZTNetParamListCallback list_cb, void* user);

// The payload of a set: the main record (or the 4-byte empty record when
// only a list is given) and the list items. false for lengths that cannot
// hold themselves or a payload above the message limit.
bool MakeReqData(const void* record, const void* list, uint32_t count, std::vector<uint8_t>& out);

} // namespace ztnet
