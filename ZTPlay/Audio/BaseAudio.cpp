/*
 * Turns audio frames into 16-bit PCM and passes it on to the client or to the derived class's
 * WriteData(). A frame is checked, split into packets of equal length and decoded packet by packet
 * into one shared buffer, which is drained once the pre-roll is filled. The codec and format
 * remembered from earlier frames decide when the buffer and decoder start afresh. Stopping clears
 * that memory, so the next frame sets everything up again.
 */
#include "Audio/BaseAudio.h"
#include "Base/zt_play_log.h"

#include "Audio/aac/aac_decode.h"
#include "Audio/aac/aac_encode.h"

#include <spandsp/telephony.h>
#include <spandsp/bit_operations.h>
#include <spandsp/g711.h>
#include <spandsp/g726.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Field offsets in the client's callback block (pointer-sized entries).
constexpr size_t kUserOffset = 0;
// Fourth and fifth entries of the block: bytes 24 and 32 with 8-byte pointers.
constexpr size_t kAudioDecodeOffset = 3 * sizeof(void*);
constexpr size_t kPcmOffset = 4 * sizeof(void*);

// The 0 for other codecs doubles as the test for "not G.726" in known_codec() and
// prepare_decoder().
int g726_rate(int codec)
{
    switch (codec) {
    case ZT_ACODEC_G726_16: return 16000;
    case ZT_ACODEC_G726_24: return 24000;
    case ZT_ACODEC_G726_32: return 32000;
    case ZT_ACODEC_G726_40: return 40000;
    default: return 0;
    }
}

bool known_codec(int codec)
{
    return codec == ZT_ACODEC_PCMA || codec == ZT_ACODEC_PCMU || codec == ZT_ACODEC_AAC || g726_rate(codec) != 0;
}

// Low byte first: 0x40 0x01 reads as 320.
uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

void put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

} // namespace

// A lock is needed unless the object only captures: kinds 2 and 6 give true, kind 4 gives false.
BaseAudio::BaseAudio(int kind_flags)
    : kind_flags_(kind_flags), lock_needed_((kind_flags & 6) != 4)
{
    // G.711 needs no set-up per stream, so both decoders exist from the start. G.726 and AAC wait
    // for prepare_decoder().
    alaw_dec_ = g711_init(nullptr, G711_ALAW);
    ulaw_dec_ = g711_init(nullptr, G711_ULAW);
    alaw_enc_ = g711_init(nullptr, G711_ALAW);
}

BaseAudio::~BaseAudio()
{
    g711_free(alaw_dec_);
    g711_free(ulaw_dec_);
    g711_free(alaw_enc_);
    if (g726_dec_)
        g726_free(g726_dec_);
    if (g726_enc_)
        g726_free(g726_enc_);
}

void BaseAudio::SetCallbacks(const void* block)
{
    if (block)
        std::memcpy(callbacks_, block, sizeof callbacks_);
    else
        std::memset(callbacks_, 0, sizeof callbacks_);
}

void* BaseAudio::callback_user() const
{
    void* p;
    // The block is a plain byte array without pointer alignment, hence memcpy here and in the two
    // functions below. A zeroed block yields null, which means no callback.
    std::memcpy(&p, callbacks_ + kUserOffset, sizeof p);
    return p;
}

zt_audio_decode_callback BaseAudio::decode_callback() const
{
    zt_audio_decode_callback f;
    std::memcpy(&f, callbacks_ + kAudioDecodeOffset, sizeof f);
    return f;
}

zt_audio_pcm_callback BaseAudio::pcm_callback() const
{
    zt_audio_pcm_callback f;
    std::memcpy(&f, callbacks_ + kPcmOffset, sizeof f);
    return f;
}

int BaseAudio::Start()
{
    pre_roll_ = true;
    running_ = true;
    return 0;
}

int BaseAudio::Stop()
{
    // Cleared before locking, so a frame that arrives now returns at once, while the lock waits
    // for one being decoded before Close() runs. The mutex is not recursive: the caller must not
    // hold it.
    running_ = false;
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    if (lock_needed_)
        lock.lock();
    int r = Close();
    play_buffer_.retrieveAll();
    // With the codec back at 0, the next frame with a nonzero codec prepares a new decoder.
    play_channels_ = play_bits_ = play_rate_ = play_codec_ = 0;
    cap_channels_ = cap_bits_ = cap_rate_ = cap_codec_ = 0;
    pre_roll_ = true;
    return r;
}

// Both codecs carry state from one packet to the next, so a new stream must not continue with the
// old decoder.
void BaseAudio::prepare_decoder(int codec)
{
    if (codec == ZT_ACODEC_AAC) {
        aac_dec_ = std::make_unique<aac_decode>();
    } else if (int rate = g726_rate(codec)) {
        if (g726_dec_)
            g726_free(g726_dec_);
        g726_dec_ = g726_init(nullptr, rate, G726_ENCODING_LINEAR, G726_PACKING_LEFT);
    }
}

int BaseAudio::decode_packet(const __ZT_FRAME_S__* head, const uint8_t* packet, int packet_len,
                             int header_len, size_t room)
{
    const uint8_t* data = packet + header_len;
    int data_len = packet_len - header_len;
    // A client decoder takes precedence over the built-in ones, for codecs unknown here as well.
    if (zt_audio_decode_callback decode = decode_callback()) {
        work_in_.resize(ZT_FRAME_HEAD_LEN + size_t(data_len));
        std::memcpy(work_in_.data(), head, ZT_FRAME_HEAD_LEN);
        // The client sees the length of the data it is given, not of the whole frame.
        reinterpret_cast<__ZT_FRAME_S__*>(work_in_.data())->FrameSize = uint32_t(data_len);
        std::memcpy(work_in_.data() + ZT_FRAME_HEAD_LEN, data, size_t(data_len));
        work_out_.assign(48 + room, 0);
        std::memcpy(work_out_.data(), head, ZT_FRAME_HEAD_LEN);
        if (decode(work_in_.data(), work_out_.data(), callback_user()) != 0)
            return -1;
        uint32_t pcm_len;
        std::memcpy(&pcm_len, work_out_.data() + 44, 4);
        // The callback is given no size, so it must itself stay below `room` bytes of PCM. With a
        // room of 4096, a length of 4095 is accepted and 4096 refused.
        if (pcm_len < 1 || pcm_len >= room)
            return -1;
        play_buffer_.append(work_out_.data() + 48, pcm_len);
        return 0;
    }

    int codec = head->Codec;
    int samples = 0;
    if (codec == ZT_ACODEC_AAC) {
        // AAC gets the whole packet, because its decoder reads the ADTS header in front of the
        // data.
        samples = aac_dec_ ? aac_dec_->decode(packet, packet_len, play_buffer_) : -1;
        return samples >= 1 ? 0 : -1;
    }
    // G.711 gives one sample per byte, so 160 bytes need 320 bytes of PCM. For G.726 the densest
    // case is assumed: 40 bytes may give 160 samples.
    size_t max_samples;
    if (codec == ZT_ACODEC_PCMA || codec == ZT_ACODEC_PCMU)
        max_samples = size_t(data_len);
    else
        max_samples = size_t(data_len) * 4; // 2-bit codes at 16 kbit/s
    std::vector<int16_t> tmp;
    // Growing can move the storage, so the write pointer is taken only afterwards.
    play_buffer_.ensureWritableBytes(max_samples * 2);
    uint8_t* dst = play_buffer_.beginWrite();
    // A client decoder may have left an odd number of bytes. The codecs write int16_t values, so
    // they then work in a temporary array that is copied over.
    bool aligned = reinterpret_cast<uintptr_t>(dst) % alignof(int16_t) == 0;
    int16_t* out = reinterpret_cast<int16_t*>(dst);
    if (!aligned) {
        tmp.resize(max_samples);
        out = tmp.data();
    }
    if (codec == ZT_ACODEC_PCMA || codec == ZT_ACODEC_PCMU)
        samples = g711_decode(codec == ZT_ACODEC_PCMA ? alaw_dec_ : ulaw_dec_, out, data, data_len);
    else if (g726_dec_)
        samples = g726_decode(g726_dec_, out, data, data_len);
    if (samples < 1)
        return -1;
    if (!aligned)
        std::memcpy(dst, tmp.data(), size_t(samples) * 2);
    // Only this makes the samples readable; a packet that fails before it adds nothing to the
    // buffer.
    play_buffer_.hasWritten(size_t(samples) * 2);
    return 0;
}

int BaseAudio::UpdateInside(const __ZT_FRAME_S__* frame)
{
    if (!running_ || !frame)
        return 0;
    const __ZT_AUDIO_HEAD_S__& ah = frame->AudioHead;
    // PCM left from the previous codec is dropped, and the pre-roll has to fill again.
    if (frame->Codec != play_codec_) {
        play_codec_ = frame->Codec;
        play_buffer_.retrieveAll();
        pre_roll_ = true;
        if (!decode_callback())
            prepare_decoder(play_codec_);
        ZTPLAY_LOG_AT(zt::kLogInfo, "===vorn [audio play]:channel:%d, bit_per_sample:%d, sample_rate:%d, encode:%d\n",
                    ah.Channels, ah.BitsPerSample, int(ah.SampleRate), frame->Codec);
    }
    if (play_channels_ == 0) {
        pre_roll_ = true;
        play_channels_ = ah.Channels;
        play_bits_ = ah.BitsPerSample;
        play_rate_ = int(ah.SampleRate);
    }

    const bool client_decodes = decode_callback() != nullptr;
    if (!client_decodes && !known_codec(frame->Codec))
        return 0; // accepted, nothing to play

    // A device frame with a broken packet layout is an error for that frame only.
    const uint32_t payload_len = frame->FrameSize;
    const uint32_t pack = ah.PackLen;
    // Zero is tested first because of the division. A FrameSize of 960 with a PackLen of 320 gives
    // three packets; 1000 is refused.
    if (pack == 0 || payload_len % pack != 0)
        return -1;
    const uint8_t* payload = reinterpret_cast<const uint8_t*>(frame) + ZT_FRAME_HEAD_LEN;
    const uint32_t count = payload_len / pack;

    // Eight bytes of PCM per payload byte covers 2-bit G.726: four samples of two bytes each. A
    // payload of 160 would need 1280, so the minimum of 4096 applies.
    size_t room = std::max<size_t>(size_t(8) * payload_len, 4096);
    play_buffer_.ensureWritableBytes(room);
    // Packets may begin with 00 01 and a count of 16-bit words. A 164-byte packet must then say
    // 80, from (164 - 4) / 2. Only the first packet is examined, and the result holds for the
    // whole frame.
    int header_len = 0;
    // A frame without packets has no payload to look at (FrameSize 0).
    if (frame->Codec != ZT_ACODEC_AAC && count > 0 && pack >= 4 && payload[0] == 0x00 && payload[1] == 0x01 &&
        (pack - 4) / 2 == rd16(payload + 2))
        header_len = 4;

    for (uint32_t i = 0; i < count; ++i) {
        // A bad packet ends the frame, but PCM from the packets before it stays in the buffer.
        if (decode_packet(frame, payload + size_t(i) * pack, int(pack), header_len, room) != 0)
            return -1;
    }

    // Two blocks must be waiting before the first output. After that the flag stays off until a
    // stop, a start or a new codec.
    if (pre_roll_ && play_buffer_.readableBytes() < size_t(kPreRollBytes))
        return 0;
    pre_roll_ = false;

    zt_audio_pcm_callback pcm = pcm_callback();
    if (pcm && (kind_flags_ & kPlay)) {
        // The client gets everything buffered in one piece, not in blocks. After a result of 1 the
        // bytes remain for the device code below.
        size_t n = play_buffer_.readableBytes();
        work_pcm_.resize(48 + n);
        std::memcpy(work_pcm_.data(), frame, ZT_FRAME_HEAD_LEN);
        put32(work_pcm_.data() + 40, 0);
        put32(work_pcm_.data() + 44, uint32_t(n));
        std::memcpy(work_pcm_.data() + 48, play_buffer_.peek(), n);
        int r = pcm(work_pcm_.data(), callback_user());
        if (r == 0) {
            play_buffer_.hasRead(n);
            return 0;
        }
        if (r != 1) {
            play_buffer_.hasRead(n);
            return -1;
        }
    }

    if (kind_flags_ & kCapture) {
        size_t n = play_buffer_.readableBytes();
        if (n) {
            WriteData(play_buffer_.peek(), int(n));
            play_buffer_.hasRead(n);
        }
        return 0;
    }
    // A remainder shorter than a block waits for the next frame: of 2500 bytes, 1920 are written
    // and 580 stay.
    while (play_buffer_.readableBytes() >= size_t(kBlockBytes)) {
        WriteData(play_buffer_.peek(), kBlockBytes);
        play_buffer_.hasRead(kBlockBytes);
    }
    return 0;
}
