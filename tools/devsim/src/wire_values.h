// Values the device firmware fixes and the protocol texts leave open: taken
// from the one header the simulator shares with the network SDK.
#pragma once
#include "zt_wire_constants.h"

#include <cstdint>

namespace zt_devsim::wire {

// Maker marker: bytes 6 and 7 of the device information block.
inline constexpr uint8_t kMarker0 = ZT_DEV_MARKER_0;
inline constexpr uint8_t kMarker1 = ZT_DEV_MARKER_1;

// Scrambled mode: groups of three bytes (a last group of two or one), each
// read as a little-endian number; output bit i is input bit perm[i], and
// every output byte is XORed with the last scrambled byte of the group
// before (the seed for the first group).
inline constexpr const unsigned char* kScramble24 = zt_scramble_perm24;
inline constexpr const unsigned char* kScramble16 = zt_scramble_perm16;
inline constexpr const unsigned char* kScramble8 = zt_scramble_perm8;
inline constexpr uint8_t kScrambleSeed = ZT_SCRAMBLE_SEED;

} // namespace zt_devsim::wire
