// Decoder configuration records of the MP4 sample entries: AVC ('avcC')
// and HEVC ('hvcC'), built from the start of a key frame, and the start-code
// walk they share with the muxer's sample splitter.
#pragma once
#include <cstddef>
#include <cstdint>

// Position of the next start code (00 00 01, with a zero byte before it
// belonging to it) at or after `from`; `end` when there is none.
const uint8_t* zt_find_start_code(const uint8_t* from, const uint8_t* end);

// Calls f(unit, length) for each NAL unit behind a 3- or 4-byte start code;
// bytes before the first start code are not a unit. Returns the number of units.
template <class F> size_t zt_walk_nal_units(const uint8_t* data, size_t len, F f)
{
    const uint8_t* end = data + len;
    const uint8_t* p = zt_find_start_code(data, end);
    size_t n = 0;
    while (p < end) {
        while (p < end && *p == 0)
            ++p;
        if (p == end)
            break;
        ++p; // the 01
        const uint8_t* next = zt_find_start_code(p, end);
        if (next > p) {
            f(p, size_t(next - p), next == end);
            ++n;
        }
        p = next;
    }
    return n;
}

// The record for an H.264 key frame: the last SPS and PPS found.
// `cut`: the bytes end inside the frame, so their last unit is incomplete.
// Returns its length (at most `cap`), 0 when none can be built.
int zt_extra_data_h264(const uint8_t* data, size_t len, bool cut, uint8_t* out, size_t cap);
// The record for an H.265 key frame: every VPS, SPS, PPS and SEI unit.
int zt_extra_data_h265(const uint8_t* data, size_t len, bool cut, uint8_t* out, size_t cap);
