// The 40-byte frame head and the start-code form as they arrive from a
// device: the standard-form check, its length and the conversion into a
// buffer of exactly that length (every byte written is checked by ASan),
// the record-file writer, and a live play instance taking the frame in.
// The conversion must give a frame that counts as standard and stays as it
// is when converted again.
#include "Frame/zt_frame_util.h"
#include "RecordFile/BaseRecordFile.h"
#include "ZTPlay.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class SinkFile : public CBaseRecordFile {
public:
    int WriteFrame(void* frame, int& size) override
    {
        zt_fuzz::touch(frame, size_t(size));
        return 0;
    }
};

// Converts into a heap block of exactly the length the check announced.
std::vector<uint8_t> convert_exact(const __ZT_FRAME_S__* frame, size_t payload)
{
    const size_t need = zt_standard_frame_length(frame, payload);
    uint8_t* block = static_cast<uint8_t*>(std::malloc(need));
    if (!block)
        return {};
    int used = zt_convert_to_standard_frame(block, need, frame, payload);
    if (used < ZT_FRAME_HEAD_LEN || size_t(used) != need)
        __builtin_trap(); // the announced length is what the conversion writes
    std::vector<uint8_t> out(block, block + used);
    std::free(block);
    return out;
}

ZTPLAY_HANDLE live()
{
    static ZTPLAY_HANDLE h = [] {
        ZTPlayInitPlayLib(4, 0, nullptr);
        ZTPLAY_HANDLE p = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        ZTPlayStartPlay(p);
        return p;
    }();
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const uint8_t sel = in.ConsumeIntegral<uint8_t>();
    std::vector<uint8_t> head = in.ConsumeBytes<uint8_t>(ZT_FRAME_HEAD_LEN);
    head.resize(ZT_FRAME_HEAD_LEN, 0);
    std::vector<uint8_t> payload = in.ConsumeRemainingBytes<uint8_t>();
    auto* h = reinterpret_cast<__ZT_FRAME_S__*>(head.data());
    if (sel & 1)
        std::memcpy(h->Magic, ZT_FRAME_MAGIC, 4);
    if (sel & 2)
        h->Codec = uint8_t(std::vector<uint8_t>{1, 2, 7, 8, 9, 10, 4, 5}[(sel >> 4) & 7]);
    if (sel & 4)
        h->FrameSize = uint32_t(payload.size()); // else whatever the head says

    // The frame as one heap block: head and exactly the payload handed in.
    std::vector<uint8_t> frame(head);
    frame.insert(frame.end(), payload.begin(), payload.end());
    auto* f = reinterpret_cast<__ZT_FRAME_S__*>(frame.data());
    const size_t body = std::min<size_t>(payload.size(), f->FrameSize);

    if (zt_frame_needs_standard(f, body)) {
        std::vector<uint8_t> once = convert_exact(f, body);
        auto* g = reinterpret_cast<__ZT_FRAME_S__*>(once.data());
        const size_t body2 = once.size() - ZT_FRAME_HEAD_LEN;
        if (g->FrameSize != body2 || zt_frame_needs_standard(g, body2))
            __builtin_trap(); // converted, yet not standard
        if (zt_standard_frame_length(g, body2) != once.size())
            __builtin_trap();
    } else {
        zt_fuzz::touch(f, ZT_FRAME_HEAD_LEN + body);
    }

    SinkFile file;
    int length = int(ZT_FRAME_HEAD_LEN + (sel & 8 ? payload.size() : body));
    write_standard_record_frame(&file, f, &length);

    // A live instance without output queues what it takes; drain it now
    // and then so the queue limits and drops run too.
    ZTPlayInputNetFrame(live(), f, int(frame.size()));
    static unsigned n = 0;
    if (++n % 300 == 0)
        ZTPlayClearFrameBuffer(live());
    return 0;
}
