/*
 * Wraps a stdio stream with a write buffer and its own count of the stream position. write
 * collects bytes in wbuf_, and flush hands them to the stream in one call and moves pos_ on, so
 * the logical position is pos_ plus what is still buffered. A seek flushes first, while
 * truncate_to and drop_to throw the buffered bytes away. write_at and cut_at go to the descriptor
 * directly and do not see buffered bytes. For a file opened for reading, pos_ is not relied on and
 * ftell asks the stream.
 */
#include "mp4file.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace {
constexpr size_t kWriteBuffer = 0x80000;
}

mp4file::mp4file(const char* path, bool read)
{
    // write compares against this capacity, so the reservation decides how much collects before a
    // flush.
    wbuf_.reserve(kWriteBuffer);
    if (path)
        open(path, read);
}

mp4file::~mp4file() { close(); }

int mp4file::open(const char* path, bool read)
{
    // Closing flushes the previous file; failed_ is reset after it, so that file's outcome does
    // not count against the new one.
    close();
    failed_ = false;
    known_size_ = -1;
    if (!path)
        return -1;
    read_ = read;
    fp_ = std::fopen(path, read ? "rb" : "wb");
    if (!fp_) {
        if (errno == ENOENT)
            return -2;
        if (errno == EACCES || errno == EPERM)
            return -3;
        return -1;
    }
    pos_ = 0;
    pos_known_ = !read;
    // Writes are buffered here already.
    if (!read) {
        // setvbuf has to come before any other operation on the stream.
        std::setvbuf(fp_, nullptr, _IONBF, 0);
        // Readers repair a file only when no writer holds it.
        ::flock(fileno(fp_), LOCK_EX | LOCK_NB);
    }
    return 0;
}

bool mp4file::held_by_writer(const char* path)
{
    const int fd = path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0)
        return false;
    // A shared lock only for the test: let go at once, so a writer that
    // opens the file now still gets its own.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

int mp4file::open_existing(const char* path)
{
    close();
    failed_ = false;
    known_size_ = -1;
    if (!path)
        return -1;
    read_ = false;
    fp_ = std::fopen(path, "r+b");
    if (!fp_)
        return -1;
    // A refused lock closes the stream again; opening with "r+b" has changed nothing in the file
    // by then.
    if (::flock(fileno(fp_), LOCK_EX | LOCK_NB) != 0) {
        std::fclose(fp_);
        fp_ = nullptr;
        return -1;
    }
    std::setvbuf(fp_, nullptr, _IONBF, 0);
    pos_ = 0;
    pos_known_ = true;
    return 0;
}

int mp4file::flush()
{
    if (!fp_)
        return -2;
    int rc = 0;
    if (wbuf_.size()) {
        if (std::fwrite(wbuf_.data(), 1, wbuf_.size(), fp_) != wbuf_.size()) {
            rc = -1;
            // After a short write it is unknown how many bytes got out, so ftell must ask the
            // stream. The buffer is emptied all the same: its bytes are not tried again.
            pos_known_ = false;
        } else {
            pos_ += (long long)wbuf_.size();
        }
        wbuf_.clear();
    }
    if (std::fflush(fp_) != 0)
        rc = -1;
    if (rc)
        failed_ = true;
    return rc;
}

int mp4file::write(const char* data, int len)
{
    if (!fp_)
        return -2;
    if (len <= 0)
        return 0;
    const size_t n = size_t(len);
    // Data that would fill the buffer forces a flush, and a block as large as the whole buffer
    // bypasses it. The put below therefore never has to grow the buffer.
    if (n >= wbuf_.capacity() - wbuf_.size()) {
        if (wbuf_.size() && flush() != 0)
            return -1;
        if (n >= wbuf_.capacity()) {
            if (std::fwrite(data, 1, n, fp_) != n) {
                failed_ = true;
                pos_known_ = false;
                return -1;
            }
            pos_ += (long long)n;
            return len;
        }
    }
    wbuf_.put(data, n);
    return len;
}

int mp4file::read(char* buf, int len)
{
    if (!fp_)
        return -2;
    if (len <= 0)
        return len == 0 ? 1 : 0;
    pos_known_ = false;
    // The request is one item of len bytes, so a partial read gives 0 as well.
    return std::fread(buf, size_t(len), 1, fp_) == 1 ? 1 : 0;
}

long long mp4file::ftell()
{
    if (!fp_)
        return -2;
    if (!pos_known_) {
        const long long at = (long long)ftello(fp_);
        if (at < 0)
            return at;
        pos_ = at;
        pos_known_ = !read_;
    }
    // With pos_ at 1000 and 24 bytes buffered this gives 1024.
    return pos_ + (long long)wbuf_.size();
}

int mp4file::fseek(long long offset, int whence)
{
    if (!fp_)
        return -2;
    // Buffered bytes belong at the old position, so they go out before the move.
    if (wbuf_.size() && flush() != 0)
        return -1;
    pos_known_ = false;
    if (fseeko(fp_, off_t(offset), whence) != 0) {
        if (!read_)
            failed_ = true;
        return -1;
    }
    if (whence == SEEK_SET && !read_) {
        pos_ = offset;
        pos_known_ = true;
    }
    return 0;
}

long long mp4file::size()
{
    if (!fp_)
        return -2;
    if (fseek(0, SEEK_END) != 0)
        return -1;
    long long n = ftell();
    fseek(0, SEEK_SET);
    known_size_ = n;
    return n;
}

int mp4file::close()
{
    if (!fp_)
        return 0;
    int rc = 0;
    if (!read_ && flush() != 0)
        rc = -1;
    if (std::fclose(fp_) != 0)
        rc = -1;
    fp_ = nullptr;
    if (rc)
        failed_ = true;
    return rc;
}

int mp4file::truncate_to(long long offset)
{
    if (!fp_ || read_)
        return -1;
    wbuf_.clear();
    std::fflush(fp_);
    pos_known_ = false;
    // ftruncate leaves the stream position where it was, hence the seek.
    if (::ftruncate(fileno(fp_), off_t(offset)) != 0 || fseeko(fp_, off_t(offset), SEEK_SET) != 0)
        return -1;
    pos_ = offset;
    pos_known_ = true;
    return 0;
}

int mp4file::drop_to(long long offset)
{
    if (!fp_ || read_)
        return -1;
    wbuf_.clear();
    pos_known_ = false;
    if (fseeko(fp_, off_t(offset), SEEK_SET) != 0)
        return -1;
    pos_ = offset;
    pos_known_ = true;
    return 0;
}

int mp4file::write_at(long long offset, const void* data, size_t len)
{
    if (!fp_ || read_ || offset < 0)
        return -1;
    const char* p = static_cast<const char*>(data);
    while (len) {
        // pwrite does not move the descriptor's position, so pos_ stays valid. It may write less
        // than asked; the loop goes on with the rest.
        const ssize_t n = ::pwrite(fileno(fp_), p, len, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        p += n;
        len -= size_t(n);
        offset += n;
    }
    return 0;
}

int mp4file::cut_at(long long offset)
{
    if (!fp_ || read_ || offset < 0)
        return -1;
    return ::ftruncate(fileno(fp_), off_t(offset)) == 0 ? 0 : -1;
}
