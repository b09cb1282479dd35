/*
 * Manages one linear block of bytes in which reading and writing only move indices forward. Space
 * is regained when a write no longer fits, so pointers into the buffer do not survive a call that
 * makes room.
 */
#include "Audio/ZTAudioBuffer.h"

#include <cassert>
#include <cstring>

ZTAudioBuffer::ZTAudioBuffer(size_t initial_size)
    : buffer_(kCheapPrepend + initial_size), read_index_(kCheapPrepend), write_index_(kCheapPrepend)
{
    assert(writableBytes() == initial_size);
}

void ZTAudioBuffer::ensureWritableBytes(size_t len)
{
    if (writableBytes() < len)
        makeSpace(len);
    assert(writableBytes() >= len);
}

void ZTAudioBuffer::makeSpace(size_t len)
{
    // With size 2048, read index 1000 and write index 1900, a request for 500 fits after moving
    // 900 bytes to the front; one for 1200 grows the storage to 3100.
    if (writableBytes() + prependableBytes() < len + kCheapPrepend) {
        buffer_.resize(write_index_ + len);
        return;
    }
    // Enough room once the bytes already read are given back.
    assert(kCheapPrepend < read_index_);
    size_t readable = readableBytes();
    std::memmove(buffer_.data() + kCheapPrepend, buffer_.data() + read_index_, readable);
    read_index_ = kCheapPrepend;
    write_index_ = read_index_ + readable;
}

void ZTAudioBuffer::hasWritten(size_t len)
{
    assert(len <= writableBytes());
    write_index_ += len;
}

void ZTAudioBuffer::hasRead(size_t len)
{
    assert(len <= readableBytes());
    read_index_ += len;
}

void ZTAudioBuffer::append(const void* data, size_t len)
{
    if (!data || len == 0)
        return;
    ensureWritableBytes(len);
    std::memcpy(beginWrite(), data, len);
    hasWritten(len);
}
