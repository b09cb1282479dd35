// Growable byte buffer with read and write indices, used by audio playback
// and capture: decoders append at the write index, the queue drains from the
// read index, and space already read is reused before the storage grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ZTAudioBuffer {
public:
    static constexpr size_t kCheapPrepend = 0;

    explicit ZTAudioBuffer(size_t initial_size = 2048);

    size_t readableBytes() const { return write_index_ - read_index_; }
    size_t writableBytes() const { return buffer_.size() - write_index_; }
    size_t prependableBytes() const { return read_index_; }

    const uint8_t* peek() const { return buffer_.data() + read_index_; }
    uint8_t* beginWrite() { return buffer_.data() + write_index_; }

    void ensureWritableBytes(size_t len);
    void hasWritten(size_t len);
    void hasRead(size_t len);
    void retrieveAll() { read_index_ = write_index_ = kCheapPrepend; }
    void append(const void* data, size_t len);

private:
    void makeSpace(size_t len);

    std::vector<uint8_t> buffer_;
    size_t read_index_;
    size_t write_index_;
};
