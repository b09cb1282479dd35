// Values the device firmware fixes and the protocol texts leave open. They
// must equal what the network SDK uses; keep them here, in this one place,
// so they can be swapped for the SDK's shared constants header.
#pragma once
#include <cstdint>

namespace zt_devsim::wire {

// Maker marker: bytes 6 and 7 of the device information block.
inline constexpr uint8_t kMarker0 = 0x5A; // SWAP: shared constant
inline constexpr uint8_t kMarker1 = 0x54; // SWAP: shared constant

// Bit permutation of the scrambled mode. A range is walked in steps of
// three bytes; within a step, output bit kScramble24[i] takes input bit i
// (bit i = bit (i % 8) of byte i / 8). A last step of two or one bytes uses
// kScramble16 or kScramble8 the same way.
inline constexpr uint8_t kScramble24[24] = { // SWAP: shared constant
    13, 2, 21, 8, 17, 4, 23, 10, 0, 19, 6, 15, 11, 22, 1, 16,
    9, 3, 20, 7, 14, 5, 18, 12};
inline constexpr uint8_t kScramble16[16] = { // SWAP: shared constant
    9, 2, 13, 6, 0, 11, 4, 15, 7, 12, 1, 14, 3, 8, 5, 10};
inline constexpr uint8_t kScramble8[8] = {5, 2, 7, 0, 3, 6, 1, 4}; // SWAP: shared constant

} // namespace zt_devsim::wire
