// Byte buffer with inline storage for the usual size and heap storage
// beyond it. Boxes serialise themselves into one; integers go in big-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Collects bytes behind a cursor, first in storage the derived small_buffer supplies, then in a
// heap block that reserve allocates and the destructor frees. The integer writers split their
// value into bytes and end in put, which grows the block when needed. Running out of memory sets
// failed_, which clear does not reset, so a caller can write a whole record and check once at the
// end.
class buffer_base {
public:
    buffer_base(const buffer_base&) = delete;
    buffer_base& operator=(const buffer_base&) = delete;

    // Makes room for `cap` bytes in all; false when memory ran out.
    bool reserve(size_t cap)
    {
        if (cap <= capacity_)
            return true;
        // Inline bytes are not a heap block, so the first growth allocates and copies, and later
        // ones use realloc. Pointers taken from data() before a growth are no longer valid.
        uint8_t* p = heap_ ? static_cast<uint8_t*>(std::realloc(start_, cap)) : static_cast<uint8_t*>(std::malloc(cap));
        if (!p) {
            failed_ = true;
            return false;
        }
        if (!heap_ && cursor_)
            std::memcpy(p, start_, cursor_);
        start_ = p;
        capacity_ = cap;
        heap_ = true;
        return true;
    }
    void put(const void* data, size_t n)
    {
        if (n == 0)
            return;
        // Grows to at least twice the capacity: 60 bytes in a 64-byte buffer plus 10 more give
        // 128, plus 200 more give 260. If that fails, none of the n bytes are stored.
        if (cursor_ + n > capacity_ && !reserve(cursor_ + n > 2 * capacity_ ? cursor_ + n : 2 * capacity_))
            return;
        std::memcpy(start_ + cursor_, data, n);
        cursor_ += n;
    }
    void u8(uint8_t v) { put(&v, 1); }
    void u16(uint16_t v)
    {
        uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
        put(b, 2);
    }
    void u24(uint32_t v)
    {
        uint8_t b[3] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        put(b, 3);
    }
    void u32(uint32_t v)
    {
        uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        put(b, 4);
    }
    void u64(uint64_t v)
    {
        u32(uint32_t(v >> 32));
        u32(uint32_t(v));
    }
    void fourcc(const char* s) { put(s, 4); }
    void zeros(size_t n)
    {
        static const uint8_t z[32] = {0};
        while (n) {
            size_t k = n < sizeof z ? n : sizeof z;
            put(z, k);
            n -= k;
        }
    }
    // Overwrites four bytes already put, for values known later, such as a length; a place not
    // wholly inside the written bytes is ignored.
    void patch_u32(size_t at, uint32_t v)
    {
        if (at + 4 > cursor_)
            return;
        uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        std::memcpy(start_ + at, b, 4);
    }
    void clear() { cursor_ = 0; }
    uint8_t* data() { return start_; }
    const uint8_t* data() const { return start_; }
    size_t size() const { return cursor_; }
    size_t capacity() const { return capacity_; }
    bool on_heap() const { return heap_; }
    bool failed() const { return failed_; }

protected:
    buffer_base(uint8_t* inline_bytes, size_t n) : start_(inline_bytes), capacity_(n) {}
    ~buffer_base()
    {
        if (heap_)
            std::free(start_);
    }

private:
    size_t cursor_ = 0;
    uint8_t* start_;
    size_t capacity_;
    bool heap_ = false;
    bool failed_ = false;
};

template <size_t N> class small_buffer : public buffer_base {
public:
    small_buffer() : buffer_base(inline_, N) {}

private:
    uint8_t inline_[N];
};
