#include "util/zt_file.h"

int CZTFile::Create(const char* path, bool for_reading)
{
    Close();
    if (!path)
        return 1;
    f_ = std::fopen(path, for_reading ? "rb" : "wb");
    return f_ ? 0 : 1;
}

int CZTFile::Seek(int32_t offset, int origin)
{
    if (!f_)
        return 1;
    return std::fseek(f_, long(offset), origin) == 0 ? 0 : 1;
}

int CZTFile::GetSize(uint64_t& size)
{
    if (!f_)
        return 1;
    const off_t here = ftello(f_);
    if (here < 0 || fseeko(f_, 0, SEEK_END) != 0)
        return 1;
    const off_t end = ftello(f_);
    if (fseeko(f_, here, SEEK_SET) != 0 || end < here)
        return 1;
    size = uint64_t(end - here);
    return 0;
}

int CZTFile::Read(void* buffer, size_t length, size_t* got)
{
    if (got)
        *got = 0;
    if (!f_)
        return 1;
    const size_t n = std::fread(buffer, 1, length, f_);
    if (got)
        *got = n;
    return n == length || !std::ferror(f_) ? 0 : 1;
}

int CZTFile::Close()
{
    if (f_) {
        std::fclose(f_);
        f_ = nullptr;
    }
    return 0;
}
