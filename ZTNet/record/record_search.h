// What the private and the HTTP record search share.
#pragma once
#include "ZTNet.h"

#include <cstdint>

class DevConnection;

namespace ztnet {

// A reply's entries, each handed in our size (a shorter device entry
// zero-widened, a longer one with its extra bytes behind), then the end
// mark NULL; nothing at all without callback or user.
void read_record_entries(const uint8_t* p, uint32_t n, uint32_t size, void (*cb)(const void*, void*), void* user);

// Registers a pending search of the connection and sends it: the request id
// (its sequence number), or 0 with nothing left registered.
uint32_t async_search(DevConnection& c, uint16_t type, uint16_t sub, const QueryRecordReq& q, uint32_t kind,
                      void* cb, void* user, QueryStatusCallback status);

QueryRecordReq month_condition(const ZTNetQueryRecordFileByMonthParam& p);
QueryRecordReq day_condition(const ZTNetQueryRecordFileByDayParam& p);

} // namespace ztnet
