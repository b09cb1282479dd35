#include "buffer.h"
#include "zt_assert.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/mman.h>

namespace zt {

namespace {
constexpr std::size_t KiB = 1024;
constexpr std::size_t kClasses[] = {
    128,      192,      256,      384,      512,      1 * KiB,  2 * KiB,   3 * KiB,
    4 * KiB,  8 * KiB,  12 * KiB, 16 * KiB, 24 * KiB, 32 * KiB, 48 * KiB,  64 * KiB,
    96 * KiB, 128 * KiB, 192 * KiB, 256 * KiB, 384 * KiB, 512 * KiB, 768 * KiB, 1024 * KiB,
};
constexpr std::size_t kMaxBlock = 0x3FFFFFFF;

// Blocks above the largest class hold one big packet, in memory fresh from
// the kernel. A page of it costs a fault at its first touch, and on a
// virtual machine a 4 KiB page's fault costs more than copying the page: a
// 16 MiB packet took about 80 ms in faults beside a 6 ms copy. The block is
// mapped on 2 MiB boundaries and asked for huge pages (8 faults instead of
// 4 096 where transparent huge pages are on), and its pages are filled in
// one call.
constexpr std::size_t kMappedFrom = 1024 * KiB + 1;
constexpr std::size_t kHugePage = 2048 * KiB;
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

std::size_t mapped_length(std::size_t size) { return (size + kHugePage - 1) / kHugePage * kHugePage; }

char* take_block(std::size_t size)
{
    if (size < kMappedFrom)
        return buffer::alloc(size);
    if (size > kMaxBlock)
        return nullptr;
    const std::size_t length = mapped_length(size);
    // Mapped one huge page longer, then trimmed to an aligned start.
    void* p = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t start = (raw + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    if (start != raw)
        ::munmap(p, start - raw);
    if (const std::size_t tail = raw + kHugePage - start)
        ::munmap(reinterpret_cast<void*>(start + length), tail);
    char* block = reinterpret_cast<char*>(start);
    // Both only speed things up; a kernel without them leaves plain pages.
    ::madvise(block, length, MADV_HUGEPAGE);
    ::madvise(block, length, MADV_POPULATE_WRITE);
    return block;
}

void give_back(char* block, std::size_t size)
{
    if (!block)
        return;
    if (size < kMappedFrom)
        std::free(block);
    else
        ::munmap(block, mapped_length(size));
}
} // namespace

buffer::~buffer() { give_back(data_, cap_); }

buffer::buffer(buffer&& o) noexcept
    : expects_reply(o.expects_reply), data_(o.data_), read_(o.read_), write_(o.write_), cap_(o.cap_)
{
    o.data_ = nullptr;
    o.read_ = o.write_ = o.cap_ = 0;
    o.expects_reply = false;
}

buffer& buffer::operator=(buffer&& o) noexcept
{
    if (this != &o) {
        give_back(data_, cap_);
        data_ = std::exchange(o.data_, nullptr);
        read_ = std::exchange(o.read_, 0);
        write_ = std::exchange(o.write_, 0);
        cap_ = std::exchange(o.cap_, 0);
        expects_reply = std::exchange(o.expects_reply, false);
    }
    return *this;
}

std::size_t buffer::size_class(std::size_t n)
{
    for (std::size_t c : kClasses)
        if (c >= n)
            return c;
    return n;
}

char* buffer::alloc(std::size_t size)
{
    if (size == 0 || size > kMaxBlock)
        return nullptr;
    return static_cast<char*>(std::malloc(size));
}

int buffer::reserve(std::size_t n)
{
    if (cap_ - write_ >= n)
        return 0;
    if (!data_) {
        std::size_t size = size_class(n);
        char* block = take_block(size);
        if (!block)
            return -10;
        data_ = block;
        cap_ = size;
        read_ = write_ = 0;
        return 0;
    }
    const std::size_t unread = write_ - read_;
    if (cap_ - write_ + read_ >= n) {
        std::memmove(data_, data_ + read_, unread);
        read_ = 0;
        write_ = unread;
        return 0;
    }
    if (unread > SIZE_MAX - n)
        return -10;
    std::size_t size = size_class(unread + n);
    char* block = take_block(size);
    if (!block)
        return -10;
    if (unread)
        std::memcpy(block, data_ + read_, unread);
    give_back(data_, cap_);
    data_ = block;
    cap_ = size;
    read_ = 0;
    write_ = unread;
    return 0;
}

int buffer::append(const void* src, std::size_t length)
{
    if (!src || length == 0)
        return 0;
    int r = reserve(length);
    if (r != 0)
        return r;
    std::memcpy(data_ + write_, src, length);
    write_ += length;
    return 0;
}

void buffer::update_write_index(std::size_t n)
{
    ZT_ASSERT(n <= cap_ - write_);
    write_ += n;
}

void buffer::update_read_index(std::size_t n)
{
    ZT_ASSERT(n <= write_ - read_);
    read_ += n;
    if (read_ == write_)
        read_ = write_ = 0;
}

} // namespace zt
