// Local files the certificate pages read: regular files only, opened read
// only; a directory, device or pipe counts as a file that cannot be opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace parampage {

class LocalFile {
public:
    LocalFile() = default;
    ~LocalFile();
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    bool open(const std::string& path);
    void close();
    // The length measured when it was opened.
    size_t size() const { return m_size; }
    // Reads at most `max` bytes into `to` in reads of at most `chunk` bytes;
    // a read that returns nothing ends it early. Returns the bytes read.
    size_t read(uint8_t* to, size_t max, size_t chunk);

private:
    int m_fd = -1;
    size_t m_size = 0;
};

} // namespace parampage
