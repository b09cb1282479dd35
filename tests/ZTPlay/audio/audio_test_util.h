// Helpers of the audio tests: ffmpeg-made media cached between runs, frame
// building, and a callback block that collects the PCM the player produces.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Audio/BaseAudio.h"
#include "zt_frame.h"
#include "zt_command.h"
#include "zt_test_env.h"

namespace zt_audio_test {

// A path that cannot be opened gives an empty vector, not an error, so a failed ffmpeg run shows
// up later as missing data in the test that asked for it.
inline std::vector<uint8_t> read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline bool run(const std::string& cmd)
{
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs "ffmpeg -y <args> <out>" once; later runs reuse the cached file.
inline std::string media(const std::string& name, const std::string& args)
{
    // The name alone is the cache key: changed arguments under an old name still return the old
    // file.
    std::string path = zt_test::cache_dir() + "/audio_" + name;
    std::ifstream probe(path);
    if (!probe.good()) {
        // ffmpeg writes under a temporary name that is renamed after success, so an interrupted
        // run cannot pass for a cached file. The ending .part tells ffmpeg nothing about the
        // container, hence args has to name it with -f.
        std::string tmp = path + ".part";
        if (run("ffmpeg -hide_banner -loglevel error -y " + args + " " + zt_test::shell_quote(tmp)))
            std::rename(tmp.c_str(), path.c_str());
    }
    return path;
}

// Reads the bytes in the host's own byte order; an odd last byte is dropped.
inline std::vector<int16_t> to_samples(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// FrameSize comes from len and PackLen from pack_len, with no check that they agree, so tests can
// build heads that contradict their payload.
inline std::vector<uint8_t> make_frame(int codec, int rate, int channels, int bits, int pack_len,
                                       const uint8_t* payload, size_t len)
{
    std::vector<uint8_t> f(ZT_FRAME_HEAD_LEN + len);
    auto* h = reinterpret_cast<__ZT_FRAME_S__*>(f.data());
    std::memcpy(h->Magic, ZT_FRAME_MAGIC, 4);
    h->FrameType = ZT_FRAME_KIND_A;
    h->Codec = uint8_t(codec);
    h->FrameSize = uint32_t(len);
    h->AudioHead.SampleRate = uint32_t(rate);
    h->AudioHead.Channels = uint8_t(channels);
    h->AudioHead.BitsPerSample = uint8_t(bits);
    h->AudioHead.PackLen = uint16_t(pack_len);
    if (len)
        std::memcpy(f.data() + ZT_FRAME_HEAD_LEN, payload, len);
    return f;
}

// The pointer reaches into the vector, which must outlive its use.
inline const __ZT_FRAME_S__* head(const std::vector<uint8_t>& f)
{
    return reinterpret_cast<const __ZT_FRAME_S__*>(f.data());
}

// ADTS frames of a raw .aac file.
inline std::vector<std::vector<uint8_t>> adts_frames(const std::vector<uint8_t>& data)
{
    std::vector<std::vector<uint8_t>> out;
    size_t pos = 0;
    // The mask 0xF6 ignores the MPEG version and CRC bits, so 0xF1 and 0xF9 both count as a sync.
    while (pos + 7 <= data.size() && data[pos] == 0xFF && (data[pos + 1] & 0xF6) == 0xF0) {
        // The 13-bit length includes the header: low bits 0, then 0x2E and 0x60, give 0 + 368 + 3
        // = 371 bytes.
        size_t len = ((data[pos + 3] & 3) << 11) | (data[pos + 4] << 3) | (data[pos + 5] >> 5);
        // A length of 0 would otherwise keep pos in place forever.
        if (len < 7 || pos + len > data.size())
            break;
        out.emplace_back(data.begin() + long(pos), data.begin() + long(pos + len));
        pos += len;
    }
    return out;
}

// A client callback block whose PCM callback keeps everything it is given.
struct PcmCollector {
    uint8_t block[ZT_CALLBACK_BLOCK_SIZE] = {};
    std::vector<uint8_t> pcm;
    int calls = 0;
    int result = 0; // what the callback answers

    // The block stores this object's address, so the collector must stay where it was built while
    // a player uses it. The user pointer goes into slot 0 and the callback into slot 4, byte 32
    // with 8-byte pointers.
    explicit PcmCollector(int answer = 0) : result(answer)
    {
        void* user = this;
        zt_audio_pcm_callback cb = &PcmCollector::on_pcm;
        std::memcpy(block, &user, sizeof user);
        std::memcpy(block + 4 * sizeof(void*), &cb, sizeof cb);
    }
    static int on_pcm(void* frame, void* user)
    {
        auto* self = static_cast<PcmCollector*>(user);
        const uint8_t* p = static_cast<const uint8_t*>(frame);
        // The byte count sits at offset 44 and the PCM follows at 48.
        uint32_t n;
        std::memcpy(&n, p + 44, 4);
        self->pcm.insert(self->pcm.end(), p + 48, p + 48 + n);
        ++self->calls;
        return self->result;
    }
};

} // namespace zt_audio_test
