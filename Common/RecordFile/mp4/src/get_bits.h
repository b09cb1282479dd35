// Bit reader, most significant bit first. Reads past the end of the data
// give zero bits and leave the position at the end.
#pragma once
#include <cstddef>
#include <cstdint>

// Points at the caller's bytes without copying them, so they must outlive the reader. index counts
// bits from the start of the data.
struct GetBitContext {
    const uint8_t* buffer = nullptr;
    size_t size_in_bits = 0;
    size_t index = 0;
};

inline void init_get_bits(GetBitContext* s, const uint8_t* data, size_t bytes)
{
    s->buffer = data;
    s->size_in_bits = bytes * 8;
    s->index = 0;
}

inline long long get_bits_left(const GetBitContext* s) { return (long long)s->size_in_bits - (long long)s->index; }
inline size_t get_bits_count(const GetBitContext* s) { return s->index; }

inline unsigned get_bits1(GetBitContext* s)
{
    if (s->index >= s->size_in_bits)
        return 0;
    // At index 10 this takes byte 1 and shifts it right by 5, which gives the third bit from the
    // top.
    unsigned bit = (s->buffer[s->index >> 3] >> (7 - (s->index & 7))) & 1u;
    ++s->index;
    return bit;
}

// 1 to 32 bits.
inline uint32_t get_bits_long(GetBitContext* s, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 1) | get_bits1(s);
    return v;
}

// 1 to 25 bits.
inline unsigned get_bits(GetBitContext* s, int n) { return get_bits_long(s, n); }

inline uint32_t show_bits(const GetBitContext* s, int n)
{
    // Reads on a copy, so the position of s does not move.
    GetBitContext t = *s;
    return get_bits_long(&t, n);
}

inline void skip_bits(GetBitContext* s, long long n)
{
    if (n <= 0)
        return;
    // The step is cut to the bits left, so index cannot pass size_in_bits.
    size_t left = s->index < s->size_in_bits ? s->size_in_bits - s->index : 0;
    s->index += (unsigned long long)n < left ? size_t(n) : left;
}

inline void skip_bits1(GetBitContext* s) { skip_bits(s, 1); }

// Unsigned Exp-Golomb code (up to 32 significant bits).
inline uint32_t get_ue_golomb_long(GetBitContext* s)
{
    int zeros = 0;
    while (zeros < 32 && get_bits_left(s) > 0 && get_bits1(s) == 0)
        ++zeros;
    if (zeros == 0)
        return 0;
    // 32 zeros are more than the result can hold: the largest value is returned and the rest of
    // the code stays unread.
    if (zeros >= 32)
        return 0xFFFFFFFFu;
    // For the bits 00101 the loop counts two zeros and takes the 1; the remaining 01 gives 3 + 1 =
    // 4.
    return uint32_t((1ull << zeros) - 1 + get_bits_long(s, zeros));
}

inline int32_t get_se_golomb_long(GetBitContext* s)
{
    uint32_t v = get_ue_golomb_long(s);
    // Odd codes are positive, even ones negative or zero: 1, 2, 3, 4 become 1, -1, 2, -2.
    return (v & 1) ? int32_t((v >> 1) + 1) : -int32_t(v >> 1);
}

// Writes bits into a byte buffer, most significant bit first.
struct PutBitContext {
    uint8_t* buffer;
    size_t size;
    size_t index = 0; // in bits
};

inline void zt_put_bits(PutBitContext* s, int n, uint32_t value)
{
    for (int i = n - 1; i >= 0; --i) {
        size_t byte = s->index >> 3;
        // Bits that find no room are dropped.
        if (byte >= s->size)
            return;
        // Zero bits are cleared as well as ones set, so the buffer need not be zeroed before.
        uint8_t mask = uint8_t(0x80u >> (s->index & 7));
        if ((value >> i) & 1u)
            s->buffer[byte] |= mask;
        else
            s->buffer[byte] &= uint8_t(~mask);
        ++s->index;
    }
}
