#include "localfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parampage {

LocalFile::~LocalFile() { close(); }

bool LocalFile::open(const std::string& path)
{
    close();
    if (path.empty())
        return false;
    // Non-blocking, so that a pipe's open never waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = size_t(st.st_size);
    return true;
}

void LocalFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
}

size_t LocalFile::read(uint8_t* to, size_t max, size_t chunk)
{
    size_t got = 0;
    while (m_fd >= 0 && got < max) {
        const size_t want = max - got < chunk ? max - got : chunk;
        const ssize_t n = ::read(m_fd, to + got, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    return got;
}

} // namespace parampage
