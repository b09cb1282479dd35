// The record-file readers (private format, AVI, MP4) on a file the input
// becomes: open, the time range and key-frame table, frames up to the end,
// and seeks by time and by key frame. The first byte picks the container
// (by the file name's extension, as the player does) and the open's
// options.
#include "RecordFile/RecordFileFactory.h"
#include "fuzz_support.h"
#include "zt_frame.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A folder of the process's own for the file, removed at exit.
const std::string& folder()
{
    static std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/zt_fuzz_rec_XXXXXX";
        std::vector<char> b(t.begin(), t.end());
        b.push_back(0);
        if (!::mkdtemp(b.data()))
            std::abort();
        std::string d = b.data();
        static std::string for_exit = d;
        std::atexit([] {
            for (const char* n : {"/r.dat", "/r.avi", "/r.mp4"})
                ::unlink((for_exit + n).c_str());
            ::rmdir(for_exit.c_str());
        });
        return d;
    }();
    return dir;
}

// What the player reads frames into.
constexpr int kReadBuffer = 2097192;

void read_all(CBaseRecordFile& f, uint8_t* buf, int limit)
{
    for (int i = 0; i < limit; ++i) {
        int size = kReadBuffer;
        if (f.ReadFrame(buf, size) != 0)
            return;
        if (size < 0 || size > kReadBuffer)
            std::abort();
        zt_fuzz::touch(buf, size_t(size));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    static std::unique_ptr<uint8_t[]> buf(new uint8_t[kReadBuffer]);
    const uint8_t sel = data[0];
    static const char* const names[] = {"/r.dat", "/r.avi", "/r.mp4", "/r.dat"};
    const std::string path = folder() + names[sel & 3];
    {
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out)
            std::abort();
        std::fwrite(data + 1, 1, size - 1, out);
        std::fclose(out);
    }
    std::unique_ptr<CBaseRecordFile> f(zt_new_record_file(path.c_str()));
    if (!f)
        std::abort();
    const char* password = sel & 4 ? "123456" : nullptr;
    if (f->Open(path.c_str(), true, password, sel & 8, nullptr) != 0)
        return 0;
    uint64_t begin = 0, end = 0;
    const bool ranged = f->GetTimeRange(begin, end) == 0;
    const int keys = f->GetKeyFrameCount();
    read_all(*f, buf.get(), 2048);
    if (ranged) {
        f->SeekByTime(begin + (end - begin) / 2);
        read_all(*f, buf.get(), 64);
        f->SeekByTime(end + 1);
        read_all(*f, buf.get(), 4);
    }
    if (keys > 0) {
        f->SeekByKeyFrameIndex(keys - 1);
        read_all(*f, buf.get(), 64);
        f->SeekByKeyFrameIndex(keys);
        read_all(*f, buf.get(), 4);
    }
    f->Close();
    return 0;
}
