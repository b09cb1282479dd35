// The file under the MP4 boxes: unbuffered reading, writing through a
// 512 KiB buffer that the muxer flushes after every sample, so a failing
// write shows with the sample it belongs to (or, writing behind, when the
// buffer is full). A failed write is remembered, so the muxer can refuse
// to call a file finished that is not all on disk. The write position is
// kept here: asking the stream for it cost a system call per sample.
#pragma once
#include <cstdio>

#include "small_buffer.h"

class mp4file {
public:
    explicit mp4file(const char* path = nullptr, bool read = false);
    ~mp4file();
    mp4file(const mp4file&) = delete;
    mp4file& operator=(const mp4file&) = delete;

    // 0; -2 not found; -3 access denied; -1 any other failure. A writer
    // holds an exclusive lock on the file while it is open.
    int open(const char* path, bool read);
    // A writer holds `path` open (its lock is taken).
    static bool held_by_writer(const char* path);
    // Opens an existing file for writing in place (its repair), at its
    // start, when no writer holds it: 0 or -1.
    int open_existing(const char* path);
    // len, or -1 when bytes could not be written; -2 without a file.
    int write(const char* data, int len);
    // 0, or -1 when buffered bytes could not be written.
    int flush();
    // 1 when all len bytes were read, 0 otherwise; -2 without a file.
    int read(char* buf, int len);
    long long ftell();
    // 0; -1 failure (also when buffered bytes could not be written); -2 without a file.
    int fseek(long long offset, int whence);
    // Size of the file; leaves the position at its start.
    long long size();
    // 0, or -1 when the file could not be completed.
    int close();
    // Drops what is buffered and cuts the file back to `offset` (the bytes
    // of a sample that did not all reach the disk). 0 or -1.
    int truncate_to(long long offset);
    // Drops what is buffered and writes on at `offset`, leaving the bytes
    // past it in the file. 0 or -1.
    int drop_to(long long offset);

    // Writes `len` bytes at `offset` past the buffer, leaving the position
    // and the failure state alone (the interim index a crash leaves for
    // other players). 0 or -1.
    int write_at(long long offset, const void* data, size_t len);
    // Cuts the file at `offset` without touching the buffer or position.
    int cut_at(long long offset);

    bool is_open() const { return fp_ != nullptr; }
    bool is_read() const { return read_; }
    // A write, flush or seek failed since open.
    bool failed() const { return failed_; }
    void mark_failed() { failed_ = true; }
    // What size() found last; -1 before.
    long long known_size() const { return known_size_; }

private:
    bool read_ = false;
    FILE* fp_ = nullptr;
    small_buffer<8> wbuf_;
    bool failed_ = false;
    long long known_size_ = -1;
    long long pos_ = 0;     // the stream's position, when pos_known_
    bool pos_known_ = false;
};
