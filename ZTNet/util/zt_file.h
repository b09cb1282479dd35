// One open C stream, for the sessions that read a local file (the firmware
// upgrade). Every call but Close answers 0 on success and 1 on failure.
#pragma once
#include <cstdint>
#include <cstdio>

class CZTFile {
public:
    CZTFile() = default;
    ~CZTFile() { Close(); }
    CZTFile(const CZTFile&) = delete;
    CZTFile& operator=(const CZTFile&) = delete;

    // "rb" for reading, else "wb" (truncating).
    int Create(const char* path, bool for_reading);
    int Seek(int32_t offset, int origin);
    // Bytes from the position to the end; the position stays.
    int GetSize(uint64_t& size);
    // One block; a short last block at the end of the file still succeeds
    // (got, when given, says how many bytes came).
    int Read(void* buffer, size_t length, size_t* got = nullptr);
    int Close();

private:
    FILE* f_ = nullptr;
};
