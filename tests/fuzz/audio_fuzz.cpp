// Device audio frames through the playback decoder: G.711, G.726 and AAC
// packets with or without their 4-byte packet header, any pack length and
// format in the head, a client decoder that claims any PCM length, and a
// client PCM hand-over; for playback and for capture objects.
#include "Audio/BaseAudio.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class SinkAudio : public BaseAudio {
public:
    explicit SinkAudio(int kind) : BaseAudio(kind) {}
    int WriteData(const uint8_t* data, int length) override
    {
        // A negative length would become a huge size_t in this cast.
        zt_fuzz::touch(data, size_t(length));
        return 0;
    }
    int Open() override { return 0; }
    int Close() override { return 0; }
};

struct Client {
    uint32_t claimed = 0; // PCM length the client decoder reports
    int pcm_result = 0;
};
// Reaches both callbacks through the user pointer in the callback block; the loop rewrites its
// fields before each frame is handed over.
Client g_client;

// Writes no samples, only the claimed length at byte 44 of the output, so that number need not
// match what the buffer holds.
int client_decode(void* in, void* out, void* user)
{
    auto* c = static_cast<Client*>(user);
    auto* f = static_cast<const __ZT_FRAME_S__*>(in);
    zt_fuzz::touch(in, ZT_FRAME_HEAD_LEN + f->FrameSize);
    std::memcpy(static_cast<uint8_t*>(out) + 44, &c->claimed, 4);
    return 0;
}

// Reads the length at byte 44 and then touches the 48 bytes of head plus that many bytes of PCM,
// so the length has to fit the buffer handed over.
int client_pcm(void* frame, void* user)
{
    uint32_t n;
    std::memcpy(&n, static_cast<uint8_t*>(frame) + 44, 4);
    zt_fuzz::touch(frame, 48 + size_t(n));
    return static_cast<Client*>(user)->pcm_result;
}

// Eight entries, because sel & 7 is the index; a change in size needs a new mask.
const uint8_t kCodecs[] = {ZT_ACODEC_PCMA, ZT_ACODEC_PCMU, ZT_ACODEC_AAC, ZT_ACODEC_G726_16, ZT_ACODEC_G726_24,
                           ZT_ACODEC_G726_32, ZT_ACODEC_G726_40, 3};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const uint8_t mode = in.ConsumeIntegral<uint8_t>();
    SinkAudio audio(mode & 1 ? BaseAudio::kCapture : BaseAudio::kPlay);
    // Laid out as pointer-sized slots: 0 holds the user pointer, 3 the decoder, 4 the PCM
    // hand-over. Slots not filled stay null.
    uint8_t block[ZT_CALLBACK_BLOCK_SIZE] = {};
    void* user = &g_client;
    std::memcpy(block, &user, sizeof user);
    if (mode & 2) {
        auto fn = &client_decode;
        std::memcpy(block + 3 * sizeof(void*), &fn, sizeof fn);
    }
    if (mode & 4) {
        auto fn = &client_pcm;
        std::memcpy(block + 4 * sizeof(void*), &fn, sizeof fn);
    }
    audio.SetCallbacks(block);
    audio.Start();
    for (int i = 0; i < 16 && in.remaining_bytes() > 0; ++i) {
        const uint8_t sel = in.ConsumeIntegral<uint8_t>();
        g_client.claimed = in.ConsumeIntegral<uint32_t>();
        // The top two bits give 0 to 3, so the result runs from -1 to 2.
        g_client.pcm_result = int(sel >> 6) - 1;
        std::vector<uint8_t> frame(ZT_FRAME_HEAD_LEN, 0);
        auto* h = reinterpret_cast<__ZT_FRAME_S__*>(frame.data());
        std::memcpy(h->Magic, ZT_FRAME_MAGIC, 4);
        h->FrameType = ZT_FRAME_KIND_A;
        h->Codec = sel & 0x20 ? in.ConsumeIntegral<uint8_t>() : kCodecs[sel & 7];
        h->AudioHead.SampleRate = in.ConsumeIntegralInRange<uint32_t>(0, 96000);
        h->AudioHead.Channels = in.ConsumeIntegral<uint8_t>();
        h->AudioHead.BitsPerSample = in.ConsumeIntegral<uint8_t>();
        const uint16_t pack = in.ConsumeIntegral<uint16_t>();
        h->AudioHead.PackLen = pack;
        std::string payload = in.ConsumeRandomLengthString(4096);
        // A pack of at least 4 keeps the loop's step above zero and the word count from going
        // negative.
        if (sel & 8 && pack >= 4 && !payload.empty()) {
            // The packet header devices put in front: 00 01 and the word count.
            for (size_t at = 0; at + 4 <= payload.size(); at += pack) {
                payload[at] = 0;
                payload[at + 1] = 1;
                // A pack of 44 gives (44 - 4) / 2 = 20 words.
                uint16_t words = uint16_t((pack - 4) / 2);
                std::memcpy(&payload[at + 2], &words, 2);
            }
        }
        h->FrameSize = uint32_t(payload.size());
        // The insert may move the buffer and leave h dangling, so every head field is set before
        // it and the call below takes data() afresh.
        frame.insert(frame.end(), payload.begin(), payload.end());
        audio.UpdateInside(reinterpret_cast<const __ZT_FRAME_S__*>(frame.data()));
    }
    audio.Stop();
    return 0;
}
