/*
 * Recognises and removes the 4-byte headers on device audio blocks, and turns G.726 frames into
 * A-law. Convert picks the decoder for the frame's rate, decodes block after block into m_pcm and
 * then encodes all samples in one go. Decoder state carries over between frames, so one object
 * should serve one stream, fed in order.
 */
#include "RecordFile/AudioBlocks.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <spandsp.h>
}

#include "zt_frame.h"

namespace {
const int kG726Rates[4] = {16000, 24000, 32000, 40000};
}

// A 164-byte block must start 00 01 50 00, since (164 - 4) / 2 is 80, or 50 hex.
bool zt_audio_block_header(const uint8_t* block, size_t len)
{
    if (len < 4 || block[0] != 0x00 || block[1] != 0x01)
        return false;
    const uint16_t words = uint16_t(block[2] | block[3] << 8);
    return words == (len - 4) / 2;
}

// The first block alone decides whether the payload qualifies; a later block without a header is
// copied whole. Two 164-byte blocks with headers add 320 bytes.
bool zt_audio_strip_block_headers(const uint8_t* payload, size_t len, size_t block, std::vector<uint8_t>& out)
{
    if (block <= 4 || len < block || !zt_audio_block_header(payload, block))
        return false;
    for (size_t off = 0; off + block <= len; off += block) {
        const uint8_t* b = payload + off;
        const size_t skip = zt_audio_block_header(b, block) ? 4 : 0;
        out.insert(out.end(), b + skip, b + block);
    }
    return true;
}

int zt_g726_rate_index(int codec)
{
    // Relies on the four numbers of each family being consecutive and in the order of kG726Rates.
    if (codec >= ZT_ACODEC_G726_16_ONVIF && codec <= ZT_ACODEC_G726_40_ONVIF)
        return codec - ZT_ACODEC_G726_16_ONVIF;
    if (codec >= ZT_ACODEC_G726_16 && codec <= ZT_ACODEC_G726_40)
        return codec - ZT_ACODEC_G726_16;
    return -1;
}

ZTG726ToALaw::ZTG726ToALaw()
{
    for (int i = 0; i < 4; ++i)
        m_g726[i] = g726_init(nullptr, kG726Rates[i], G726_ENCODING_LINEAR, G726_PACKING_LEFT);
    m_g711 = g711_init(nullptr, G711_ALAW);
}

ZTG726ToALaw::~ZTG726ToALaw()
{
    for (g726_state_s* s : m_g726)
        if (s)
            g726_free(s);
    if (m_g711)
        g711_free(m_g711);
}

// `frame` must really hold the head and FrameSize bytes behind it, as no length is passed to check
// against.
bool ZTG726ToALaw::Convert(const uint8_t* frame, std::vector<uint8_t>& out)
{
    __ZT_FRAME_S__ head;
    std::memcpy(&head, frame, sizeof head);
    const int rate = zt_g726_rate_index(head.Codec);
    const uint32_t len = head.FrameSize;
    const uint32_t block = head.AudioHead.PackLen;
    if (rate < 0 || !m_g726[rate] || !m_g711 || block == 0 || len < block)
        return false;
    const uint8_t* payload = frame + ZT_FRAME_HEAD_LEN;
    // The first block tells whether the device put headers on them.
    const uint32_t hdr = zt_audio_block_header(payload, block) ? 4 : 0;
    if (block <= hdr)
        return false;
    // Each G.726 byte holds at most 4 samples (16 kbit/s).
    m_pcm.resize(size_t(len) * 4);
    int samples = 0, per_block = 0;
    for (uint32_t b = 0; b + block <= len; b += block) {
        int n = g726_decode(m_g726[rate], m_pcm.data() + samples, payload + b + hdr, int(block - hdr));
        if (n <= 0)
            return false;
        // At 32 kbit/s two blocks of 160 data bytes give 320 samples each, so PackLen becomes 320.
        // -1 marks blocks of unequal counts; no n matches it, so it stays, and PackLen becomes the
        // whole payload.
        per_block = samples == 0 || n == per_block ? n : -1;
        samples += n;
    }
    out.resize(ZT_FRAME_HEAD_LEN + size_t(samples));
    const int bytes = g711_encode(m_g711, out.data() + ZT_FRAME_HEAD_LEN, m_pcm.data(), samples);
    if (bytes <= 0)
        return false;
    out.resize(ZT_FRAME_HEAD_LEN + size_t(bytes));
    head.Codec = ZT_ACODEC_PCMA;
    head.FrameSize = uint32_t(bytes);
    // A block stays a block: an A-law block per G.726 block.
    head.AudioHead.PackLen = uint16_t(per_block == bytes / std::max(1, int(len / block)) ? per_block : bytes);
    std::memcpy(out.data(), &head, sizeof head);
    return true;
}
