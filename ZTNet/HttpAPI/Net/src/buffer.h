// Growable byte buffer of the stream protocol: one packet being built, or
// the receive side of a connection. Readable bytes are [read, write).
// Moved, never copied, when it changes hands.
#pragma once

#include <cstddef>

namespace zt {

class buffer {
public:
    buffer() = default;
    ~buffer();
    buffer(buffer&& o) noexcept;
    buffer& operator=(buffer&& o) noexcept;
    buffer(const buffer&) = delete;
    buffer& operator=(const buffer&) = delete;

    // Makes at least n bytes of free space; 0, -10 when allocation fails
    // (the buffer is then unchanged).
    int reserve(std::size_t n);
    // Appends length bytes; nothing for a null source or zero length.
    int append(const void* src, std::size_t length);
    void update_write_index(std::size_t n);
    void update_read_index(std::size_t n);
    // Both indices to 0; the block stays.
    void clear() { read_ = write_ = 0; }

    char* data() { return data_; }
    char* read_ptr() { return data_ + read_; }
    const char* read_ptr() const { return data_ + read_; }
    char* write_ptr() { return data_ + write_; }
    std::size_t read_index() const { return read_; }
    std::size_t write_index() const { return write_; }
    std::size_t capacity() const { return cap_; }
    std::size_t readable() const { return write_ - read_; }
    std::size_t writable() const { return cap_ - write_; }

    // Set on a heartbeat; the sender counts such packets as awaiting a reply.
    bool expects_reply = false;

    // Null for 0 or more than 0x3FFFFFFF bytes, or when memory runs out.
    static char* alloc(std::size_t size);
    // The size class a block of at least n bytes gets.
    static std::size_t size_class(std::size_t n);

private:
    char* data_ = nullptr;
    std::size_t read_ = 0;
    std::size_t write_ = 0;
    std::size_t cap_ = 0;
};

} // namespace zt
