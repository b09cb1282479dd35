// Device audio frames as the record writers meet them: a payload is a run
// of blocks of AudioHead.PackLen bytes, and a block may open with a 4-byte
// header (00 01, then the little-endian count of 16-bit words behind it).
// Containers keep only what a decoder wants; the headers are noise to any
// other player.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct g726_state_s;
struct g711_state_s;

// The block of `len` bytes opens with the header of a block of that length.
bool zt_audio_block_header(const uint8_t* block, size_t len);

// The payload's whole blocks without their headers, appended to `out`;
// false when the payload is not in that form (no block has a header, or
// the block length is not above 4). Bytes after the last whole block are
// left out.
bool zt_audio_strip_block_headers(const uint8_t* payload, size_t len, size_t block, std::vector<uint8_t>& out);

// 0..3 for the G.726 codec numbers (16, 24, 32, 40 kbit/s), else -1.
int zt_g726_rate_index(int codec);

// G.726 frames to G.711 A-law, one decoder state per rate kept across
// frames (the codec is adaptive: each block continues the one before).
class ZTG726ToALaw {
public:
    ZTG726ToALaw();
    ~ZTG726ToALaw();
    ZTG726ToALaw(const ZTG726ToALaw&) = delete;
    ZTG726ToALaw& operator=(const ZTG726ToALaw&) = delete;

    // `frame` (head and payload) of a G.726 codec into `out`: a copy of the
    // head with codec 1, FrameSize the A-law bytes and PackLen the A-law
    // bytes of one block, then one A-law byte per sample; block headers are
    // skipped. False when nothing could be decoded.
    bool Convert(const uint8_t* frame, std::vector<uint8_t>& out);

private:
    g726_state_s* m_g726[4] = {nullptr, nullptr, nullptr, nullptr};
    g711_state_s* m_g711 = nullptr;
    std::vector<int16_t> m_pcm;
};
