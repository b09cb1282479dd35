// Writing the simulated device's parameter records: little-endian numbers,
// zero-padded texts, and reserved bytes with a pattern a client must send
// back unchanged (each page family its own step, so a record pasted into
// another family's place shows).
#pragma once

#include "zt_devsim/param_records.h"

#include <cstring>
#include <string>

namespace zt_devsim {
namespace fill {

inline void put(RecordBytes& r, size_t at, int bytes, uint64_t v)
{
    for (int k = 0; k < bytes && at + size_t(k) < r.size(); ++k)
        r[at + size_t(k)] = uint8_t(v >> (8 * k));
}

inline void text(RecordBytes& r, size_t at, size_t width, const std::string& t)
{
    std::memset(&r[at], 0, width);
    std::memcpy(&r[at], t.data(), t.size() < width ? t.size() : width);
}

// The record's size stands in its first four bytes.
inline RecordBytes blank(uint32_t type, size_t size, bool defaults, unsigned step, unsigned defaults_shift)
{
    RecordBytes r(size);
    for (size_t k = 0; k < size; ++k)
        r[k] = uint8_t(k * step + type + (defaults ? defaults_shift : 0));
    put(r, 0, 4, size);
    return r;
}

} // namespace fill
} // namespace zt_devsim
