// What the private and the HTTP record search share.
#pragma once
#include "ZTNet.h"

#include <cstdint>

namespace ztnet {

// A reply's entries, each handed in our size (a shorter device entry
// zero-widened, a longer one with its extra bytes behind), then the end
// mark NULL; nothing at all without callback or user.
void read_record_entries(const uint8_t* p, uint32_t n, uint32_t size, void (*cb)(const void*, void*), void* user);

QueryRecordReq month_condition(const ZTNetQueryRecordFileByMonthParam& p);
QueryRecordReq day_condition(const ZTNetQueryRecordFileByDayParam& p);

} // namespace ztnet
