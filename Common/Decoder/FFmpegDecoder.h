// Software H.264, H.265 and Motion JPEG decoding with libavcodec.
#pragma once

#include <mutex>
#include <vector>

#include "Decoder/BaseDecoder.h"

struct AVBufferRef;
struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// State shared by every libavcodec decoder of the process.
class CFFmpegDecoderBase {
public:
    static int LoadDll(const char* path);
    static int UnLoadDll();
    static void AndroidSetJVM(void*) {}
    static int ZTFreeAVFrame(unsigned char* handle);
    static int SetMaxHardwareDecodeNumber(int n);

    static bool s_ffmpeg_init_success;
    static std::mutex s_ffmpeg_mutex; // serialises opening codec contexts
    static int s_ffmpeg_max_hardware_decode_num;
    static int s_ffmpeg_cur_hardware_decode_num;
};

// Rewrites 4-byte big-endian NAL lengths into start codes in place; a
// payload that already begins with 00 00 00 01 is left alone. Lengths that
// run past the end stop the walk.
void zt_write_mp4_to_annexb(unsigned char* data, unsigned size);

class CFFmpegDecoder : public CFFmpegDecoderBase, public CBaseDecoder {
public:
    explicit CFFmpegDecoder(bool hardware_allowed);
    ~CFFmpegDecoder() override;

    int Init(__ZT_FRAME_S__* frame) override;
    int UnInit() override;
    int DecodeFrame(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out) override;
    int DecodeFrame(__ZT_FRAME_S__* frame, std::vector<__ZT_PICTURE_S__*> pictures) override;
    int DecodeFrameAU(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out) override;
    int DecodeFrameV1(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out);
    void ResetDecoder();

    // libavcodec codec id for a frame codec number, 0 when unsupported.
    static int CodecIdFor(unsigned codec_number);

private:
    // Turns the working frame into 8-bit I420 planes in `out`: 4:2:0 as it
    // is, other layouts and bit depths converted into m_convert.
    int FillPicture(__ZT_DEC_FRAME_S__* out);

    const AVCodec* m_pCodec = nullptr;
    AVFrame* m_pFrame = nullptr;
    AVFrame* m_pSpareFrame = nullptr;
    AVCodecContext* m_pContext = nullptr;
    AVPacket* m_pPacket = nullptr;
    int m_nCodecId = 0;
    unsigned m_nCodecNumber = 0;
    AVBufferRef* m_pPacketBuffer = nullptr; // payload plus libavcodec's padding
    std::vector<unsigned char> m_convert;      // converted I420 planes
};

// A decoder that draws itself; not available on this platform.
class CFFmpegDecoderAndRender : public CFFmpegDecoderBase, public CBaseDecoder {
public:
    CFFmpegDecoderAndRender(bool hardware_allowed, void*) : CBaseDecoder(hardware_allowed) {}
    int Init(__ZT_FRAME_S__*) override { return -1; }
    int UnInit() override { return 0; }
    int DecodeFrame(__ZT_FRAME_S__*, __ZT_DEC_FRAME_S__*) override { return -1; }
    int DecodeFrame(__ZT_FRAME_S__*, std::vector<__ZT_PICTURE_S__*>) override { return -1; }
    int DecodeFrameAU(__ZT_FRAME_S__*, __ZT_DEC_FRAME_S__*) override { return -1; }
};
