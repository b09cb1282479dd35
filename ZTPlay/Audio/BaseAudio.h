/*
 * BaseAudio: one object plays (kind 2) or captures (kind 4) one stream.
 * Playback decodes each audio frame (G.711 A-law or mu-law, G.726, AAC in
 * ADTS) into 16-bit PCM in the playback buffer and hands it to the device in
 * blocks of 960 bytes after a 1920-byte pre-roll. A client may decode frames
 * itself or take the PCM through its callback block.
 *
 * UpdateInside() and Stop() are serialised by Mutex() when LockNeeded() is
 * true (playback objects).
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Audio/ZTAudioBuffer.h"
#include "zt_frame.h"

struct g711_state_s;
struct g726_state_s;
class aac_decode;
class aac_encode;

// Size of the client's callback block copied from ZTPlayRegisterManyCallbacks.
#define ZT_CALLBACK_BLOCK_SIZE 2024

// The client decodes one packet: in = frame head + packet data (FrameSize is
// the data length), out = frame head, PCM length (32-bit) at offset 44, PCM
// from offset 48. Returns 0 on success.
typedef int (*zt_audio_decode_callback)(void* in, void* out, void* user);
// Decoded PCM before it is played: frame head, PCM length (32-bit) at offset
// 44, PCM from 48. 0: consumed; 1: play it too; other: consumed, error.
typedef int (*zt_audio_pcm_callback)(void* frame, void* user);

class BaseAudio {
public:
    enum { kPlay = 2, kCapture = 4 };
    static constexpr int kBlockBytes = 960;
    static constexpr int kPreRollBytes = 1920;

    explicit BaseAudio(int kind_flags);
    virtual ~BaseAudio();
    BaseAudio(const BaseAudio&) = delete;
    BaseAudio& operator=(const BaseAudio&) = delete;

    virtual int WriteData(const uint8_t* data, int length) { return -1; }
    virtual int SetVolume(int volume) { return -1; }
    virtual int GetVolume() { return -1; }
    virtual int SetMute(bool mute) { return -1; }
    virtual int GetMute() { return -1; }
    virtual int SetSampleRate(int rate) { return 0; }
    virtual int Open() = 0;
    virtual int Close() = 0;

    int Start();
    int Stop();
    // Decodes and plays one audio frame (head + FrameSize payload bytes);
    // 0, or -1 when this frame could not be decoded.
    int UpdateInside(const __ZT_FRAME_S__* frame);

    // Copies the client's callback block (ZT_CALLBACK_BLOCK_SIZE bytes).
    void SetCallbacks(const void* block);
    std::mutex& Mutex() { return mutex_; }
    bool LockNeeded() const { return lock_needed_; }
    int KindFlags() const { return kind_flags_; }

protected:
    int kind_flags_;
    // Playback format; 0 = not yet known.
    int play_channels_ = 0;
    int play_bits_ = 0;
    int play_rate_ = 0;
    int play_codec_ = 0;
    // Capture format.
    int cap_channels_ = 0;
    int cap_bits_ = 0;
    int cap_rate_ = 0;
    int cap_codec_ = 0;
    ZTAudioBuffer play_buffer_{2048};
    bool pre_roll_ = true;

    g711_state_s* alaw_dec_ = nullptr;
    g711_state_s* ulaw_dec_ = nullptr;
    g726_state_s* g726_dec_ = nullptr;
    g711_state_s* alaw_enc_ = nullptr;
    g726_state_s* g726_enc_ = nullptr;
    std::unique_ptr<aac_decode> aac_dec_;
    std::unique_ptr<aac_encode> aac_enc_;

    std::mutex mutex_;
    bool lock_needed_;
    std::atomic<bool> running_{true};
    int pcm_block_size_ = kBlockBytes;

    uint8_t callbacks_[ZT_CALLBACK_BLOCK_SIZE] = {};
    std::vector<uint8_t> work_in_, work_out_, work_pcm_;

private:
    void* callback_user() const;
    zt_audio_decode_callback decode_callback() const;
    zt_audio_pcm_callback pcm_callback() const;
    void prepare_decoder(int codec);
    int decode_packet(const __ZT_FRAME_S__* head, const uint8_t* packet, int packet_len,
                      int header_len, size_t room);
};
