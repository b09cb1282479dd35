/*
 * Turns one compressed H.264, H.265 or Motion JPEG frame at a time into 8-bit 4:2:0 planes. The
 * working decode calls meet in DecodeFrameV1, which opens the codec through Init on first use,
 * passes a padded copy of the payload through libavcodec and lets FillPicture describe the result.
 * The planes belong to the working frame, to m_convert or, with hand-over on, to a separate frame
 * the receiver must free. State inside a decoder has no lock, so two threads must not use one
 * decoder at once.
 */
#include "Decoder/FFmpegDecoder.h"
#include "Base/zt_play_log.h"

#include <climits>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}
#include <libyuv/convert.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>

bool CFFmpegDecoderBase::s_ffmpeg_init_success = false;
std::mutex CFFmpegDecoderBase::s_ffmpeg_mutex;
int CFFmpegDecoderBase::s_ffmpeg_max_hardware_decode_num = INT_MAX;
int CFFmpegDecoderBase::s_ffmpeg_cur_hardware_decode_num = 0;

// Must run before the first Init, which returns -1 while this flag is false. The path is ignored.
int CFFmpegDecoderBase::LoadDll(const char*)
{
    // libavcodec registers its codecs itself since 4.0; nothing to load.
    s_ffmpeg_init_success = true;
    return 0;
}

int CFFmpegDecoderBase::UnLoadDll() { return 0; }

// Frees a handed-over picture together with the memory behind its planes. Only the local pointer
// is nulled, so the caller must drop its handle and plane pointers; a second call with the same
// handle would free the frame twice.
int CFFmpegDecoderBase::ZTFreeAVFrame(unsigned char* handle)
{
    if (!handle)
        return 0;
    AVFrame* f = reinterpret_cast<AVFrame*>(handle);
    av_frame_free(&f);
    return 0;
}

int CFFmpegDecoderBase::SetMaxHardwareDecodeNumber(int n)
{
    s_ffmpeg_max_hardware_decode_num = n < 0 ? 0 : n;
    return s_ffmpeg_max_hardware_decode_num;
}

// With the 11 bytes 00 00 00 02 65 88 00 00 00 01 41, length 2 fits in the 7 bytes left and pos
// moves to 6; then length 1 fits in the 1 byte left and pos ends at 11. Both prefixes become start
// codes, and the size stays the same because each is 4 bytes long.
void zt_write_mp4_to_annexb(unsigned char* data, unsigned size)
{
    if (!data || size < 4)
        return;
    if (data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1)
        return;
    size_t pos = 0;
    // Keeping pos + 4 within size also keeps the unsigned size - pos - 4 below from wrapping
    // round.
    while (pos + 4 <= size) {
        size_t len = (size_t(data[pos]) << 24) | (size_t(data[pos + 1]) << 16) | (size_t(data[pos + 2]) << 8) |
                     data[pos + 3];
        if (len > size - pos - 4)
            break; // not a length-prefixed payload: leave the rest untouched
        data[pos] = 0;
        data[pos + 1] = 0;
        data[pos + 2] = 0;
        data[pos + 3] = 1;
        pos += 4 + len;
    }
}

CFFmpegDecoder::CFFmpegDecoder(bool hardware_allowed) : CBaseDecoder(hardware_allowed)
{
    m_eDecoderType = DECODER_TYPE_FFMPEG;
}

// ResetDecoder leaves the packet and the padded buffer alone so that they survive a reopen; this
// object's last references to them go here.
CFFmpegDecoder::~CFFmpegDecoder()
{
    ResetDecoder();
    av_packet_free(&m_pPacket);
    av_buffer_unref(&m_pPacketBuffer);
}

int CFFmpegDecoder::CodecIdFor(unsigned codec_number)
{
    switch (codec_number) {
    case 1: case 2: case 9: return AV_CODEC_ID_H264;
    case 7: case 8: case 10: return AV_CODEC_ID_HEVC;
    case 4: case 5: return AV_CODEC_ID_MJPEG;
    default: return AV_CODEC_ID_NONE;
    }
}

// Called before every decode, but an open decoder returns 0 at once without looking at the frame,
// so a new codec or size needs UnInit or a new object. -1 means not loaded or no such codec, -2
// that allocating or opening failed.
int CFFmpegDecoder::Init(__ZT_FRAME_S__* frame)
{
    if (m_bInit)
        return 0;
    if (!s_ffmpeg_init_success || !frame)
        return -1;
    m_nWidth = frame->VideoHead.Width;
    m_nHeight = frame->VideoHead.Height;
    m_nFrameRate = frame->VideoHead.FrameRate;
    m_nChannel = zt_frame_channel(frame);
    m_nCodecNumber = frame->Codec;
    m_nCodecId = CodecIdFor(frame->Codec);
    if (m_nCodecId == AV_CODEC_ID_NONE)
        return -1;
    if (m_nCodecId == AV_CODEC_ID_MJPEG)
        m_bHardware = m_bHardwareActive = false;

    m_pCodec = avcodec_find_decoder(static_cast<AVCodecID>(m_nCodecId));
    if (!m_pCodec)
        return -1;
    if (!m_pFrame)
        m_pFrame = av_frame_alloc();
    if (!m_pPacket)
        m_pPacket = av_packet_alloc();
    m_pContext = avcodec_alloc_context3(m_pCodec);
    if (!m_pContext || !m_pFrame || !m_pPacket) {
        ZTPLAY_LOG_AT(zt::kLogError, "[%s ch:%d this:%p] ===vorn [resources shortage] avcodec_alloc_context3, type:%d, w:%d, h:%d, ch:%d\n",
               "null", m_nChannel, static_cast<void*>(this), frame->Codec, m_nWidth, m_nHeight, m_nChannel);
        ResetDecoder();
        return -2;
    }
    // One thread: every frame in gives its picture out before the next one
    // goes in, so the gap rule and the play instance's pacing hold.
    m_pContext->thread_count = 1;
    int rc;
    {
        std::lock_guard<std::mutex> lock(s_ffmpeg_mutex);
        rc = avcodec_open2(m_pContext, m_pCodec, nullptr);
    }
    if (rc < 0) {
        ZTPLAY_LOG_AT(zt::kLogError, "[%s ch:%d this:%p] ===vorn [resources shortage] avcodec_open2, type:%d, w:%d, h:%d, ch:%d\n", "null",
               m_nChannel, static_cast<void*>(this), frame->Codec, m_nWidth, m_nHeight, m_nChannel);
        ResetDecoder();
        return -2;
    }
    m_bInit = true;
    return 0;
}

int CFFmpegDecoder::UnInit()
{
    ResetDecoder();
    m_nCodecId = 0;
    m_bHardware = m_bHardwareActive = false;
    m_nWidth = m_nHeight = m_nFrameRate = 0;
    return 0;
}

// Works in any state, since libavcodec's free functions accept null and null the pointer after
// freeing. Clearing m_bInit makes the next Init open a new context. Planes that point into the
// working frame must not be used afterwards.
void CFFmpegDecoder::ResetDecoder()
{
    av_frame_free(&m_pFrame);
    av_frame_free(&m_pSpareFrame);
    avcodec_free_context(&m_pContext);
    m_bInit = false;
}

int CFFmpegDecoder::DecodeFrame(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out) { return DecodeFrameV1(frame, out); }

int CFFmpegDecoder::DecodeFrame(__ZT_FRAME_S__*, std::vector<__ZT_PICTURE_S__*>) { return -1; }

int CFFmpegDecoder::DecodeFrameAU(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out)
{
    m_bHardware = m_bHardwareActive = false;
    return DecodeFrameV1(frame, out);
}

// Sends one packet and returns at most one picture. Codes from Init and FillPicture pass through
// unchanged; -3 means that no picture is ready yet, which is not an error.
int CFFmpegDecoder::DecodeFrameV1(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out)
{
    int rc = Init(frame);
    if (rc != 0)
        return rc;
    if (!out)
        return -1;
    unsigned char* payload = reinterpret_cast<unsigned char*>(frame) + ZT_FRAME_HEAD_LEN;
    unsigned size = frame->FrameSize;
    // Packet sizes are int, so payload plus padding must fit in one. An empty packet would tell
    // libavcodec to drain, after which it takes no more input until flushed.
    if (size == 0 || size > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE)
        return -1;

    // libavcodec reads up to AV_INPUT_BUFFER_PADDING_SIZE bytes past the
    // end of a packet; the frame has none, so the payload goes through a
    // padded buffer that is reused from frame to frame. The packet holds a
    // reference to it: a packet without one is copied again by libavcodec.
    const size_t need = size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE;
    // The buffer is overwritten only while this object holds the sole reference. If libavcodec
    // still holds one, a new buffer takes its place and is never smaller: with 5000 bytes there
    // and 3000 needed, the new one has 5000 too.
    if (!m_pPacketBuffer || size_t(m_pPacketBuffer->size) < need || !av_buffer_is_writable(m_pPacketBuffer)) {
        size_t grown = m_pPacketBuffer && size_t(m_pPacketBuffer->size) > need ? size_t(m_pPacketBuffer->size) : need;
        av_buffer_unref(&m_pPacketBuffer);
        m_pPacketBuffer = grown <= size_t(INT_MAX) ? av_buffer_alloc(grown) : nullptr;
        if (!m_pPacketBuffer)
            return -1;
    }
    std::memcpy(m_pPacketBuffer->data, payload, size);
    std::memset(m_pPacketBuffer->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);

    av_packet_unref(m_pPacket);
    m_pPacket->buf = av_buffer_ref(m_pPacketBuffer);
    if (!m_pPacket->buf)
        return -1;
    m_pPacket->data = m_pPacketBuffer->data;
    m_pPacket->size = static_cast<int>(size);
    m_pPacket->pts = static_cast<int64_t>(frame->Pts);
    m_pPacket->dts = AV_NOPTS_VALUE;
    m_pPacket->pos = -1;
    m_pPacket->flags = 0;

    int sent = avcodec_send_packet(m_pContext, m_pPacket);
    if (sent == AVERROR(EAGAIN)) {
        // A picture is still waiting: take it out so the packet can go in.
        av_frame_unref(m_pFrame);
        avcodec_receive_frame(m_pContext, m_pFrame);
        sent = avcodec_send_packet(m_pContext, m_pPacket);
    }
    av_packet_unref(m_pPacket); // gives the buffer back for the next frame

    // Changes the caller's own frame, after the packet was filled from a copy, so later users of
    // the frame see the start codes. Motion JPEG has no NAL units and must stay untouched.
    if (m_nCodecId != AV_CODEC_ID_MJPEG)
        zt_write_mp4_to_annexb(payload, size);

    if (sent < 0)
        return -1;
    int got = avcodec_receive_frame(m_pContext, m_pFrame);
    if (got == AVERROR(EAGAIN))
        return -3;
    if (got < 0)
        return -1;
    if (m_pFrame->format == AV_PIX_FMT_NONE)
        return -3;

    // What the first-picture line shows, read before a hand-over empties the frame.
    const int ls0 = m_pFrame->linesize[0], ls1 = m_pFrame->linesize[1];
    const int fw = m_pFrame->width, fh = m_pFrame->height, ff = m_pFrame->format;
    rc = FillPicture(out);
    if (rc != 0)
        return rc;
    if (!m_bFirstPictureLogged) {
        ZTPLAY_LOG_AT(zt::kLogDebug, "===vorn ffmpeg decoder channel:%d, flag:%d, num:%d, type:%d, w:%d, h:%d, y:%d, uv:%d, w:%d, h:%d, "
               "format:%d\n",
               m_nChannel, m_bHardwareActive ? 1 : 0, s_ffmpeg_cur_hardware_decode_num, m_nCodecNumber,
               m_pContext->width, m_pContext->height, ls0, ls1, fw, fh, ff);
        m_bFirstPictureLogged = true;
    }
    return 0;
}

int CFFmpegDecoder::FillPicture(__ZT_DEC_FRAME_S__* out)
{
    AVFrame* f = m_pFrame;
    const int w = f->width, h = f->height;
    if (w <= 0 || h <= 0 || !f->data[0])
        return -1;
    // Clearing leaves hDecFrame null, so the receiver can tell from it whether there is a frame to
    // free.
    std::memset(out, 0, sizeof *out);
    out->Width = static_cast<uint32_t>(w);
    out->Height = static_cast<uint32_t>(h);

    const int fmt = f->format;
    // `out` has a single, unsigned pitch for both chroma planes, so frames with unequal chroma
    // strides or negative ones (rows stored bottom-up) go through the copy below instead.
    if ((fmt == AV_PIX_FMT_YUV420P || fmt == AV_PIX_FMT_YUVJ420P) && f->linesize[0] > 0 && f->linesize[1] > 0 &&
        f->linesize[1] == f->linesize[2]) {
        out->pY = f->data[0];
        out->pU = f->data[1];
        out->pV = f->data[2];
        out->PitchY = static_cast<uint32_t>(f->linesize[0]);
        out->PitchUV = static_cast<uint32_t>(f->linesize[1]);
        // av_frame_move_ref moves references, not pixels, so the plane pointers set above stay
        // right. If the allocation fails, the picture is still returned, with hDecFrame null and
        // the planes left with the decoder.
        if (m_bHandOverFrame) {
            // The frame's buffers go with the picture; the next decode
            // fills a fresh frame from libavcodec's pool.
            if (AVFrame* held = av_frame_alloc()) {
                av_frame_move_ref(held, f);
                out->hDecFrame = held;
            }
        }
        return 0;
    }

    // Every consumer reads 8-bit 4:2:0. Other chroma layouts (4:2:2 and
    // 4:4:4 Motion JPEG, grey) and 10/12-bit pictures are converted here;
    // what cannot be converted is refused instead of being misread.
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    // Rounding up keeps an odd last column and row: 5x3 gives cw 3 and ch 2, so Y takes 15 bytes,
    // U starts at 15, V at 21, and the total is 27.
    const size_t need = size_t(w) * h + 2 * size_t(cw) * ch;
    // The buffer only grows, and the next converted picture overwrites it. These planes come
    // without an hDecFrame even with hand-over on, so they must be used or copied before the next
    // decode.
    if (m_convert.size() < need)
        m_convert.resize(need);
    uint8_t* y = m_convert.data();
    uint8_t* u = y + size_t(w) * h;
    uint8_t* v = u + size_t(cw) * ch;
    const int* ls = f->linesize;
    // libavcodec strides count bytes while libyuv's 16-bit functions count samples, hence the
    // halving below: 3840 bytes are 1920 samples.
    const uint16_t* const* d16 = reinterpret_cast<const uint16_t* const*>(f->data);
    int rc = -1;
    switch (fmt) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
        rc = libyuv::I420Copy(f->data[0], ls[0], f->data[1], ls[1], f->data[2], ls[2], y, w, u, cw, v, cw, w, h);
        break;
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
        rc = libyuv::I422ToI420(f->data[0], ls[0], f->data[1], ls[1], f->data[2], ls[2], y, w, u, cw, v, cw, w, h);
        break;
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
        rc = libyuv::I444ToI420(f->data[0], ls[0], f->data[1], ls[1], f->data[2], ls[2], y, w, u, cw, v, cw, w, h);
        break;
    case AV_PIX_FMT_GRAY8:
        rc = libyuv::I400ToI420(f->data[0], ls[0], y, w, u, cw, v, cw, w, h);
        break;
    case AV_PIX_FMT_YUV440P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUV411P:
    case AV_PIX_FMT_YUVJ411P: {
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(fmt));
        // 4:4:0 has full-width, half-height chroma and 4:1:1 quarter-width, full-height chroma, so
        // both are scaled to cw x ch. For 4:1:1 with w 1920, sw is 480 and cw is 960.
        int sw = AV_CEIL_RSHIFT(w, d->log2_chroma_w), sh = AV_CEIL_RSHIFT(h, d->log2_chroma_h);
        libyuv::CopyPlane(f->data[0], ls[0], y, w, w, h);
        libyuv::ScalePlane(f->data[1], ls[1], sw, sh, u, cw, cw, ch, libyuv::kFilterBox);
        libyuv::ScalePlane(f->data[2], ls[2], sw, sh, v, cw, cw, ch, libyuv::kFilterBox);
        rc = 0;
        break;
    }
    case AV_PIX_FMT_YUV420P10LE:
        rc = libyuv::I010ToI420(d16[0], ls[0] / 2, d16[1], ls[1] / 2, d16[2], ls[2] / 2, y, w, u, cw, v, cw, w, h);
        break;
    case AV_PIX_FMT_YUV422P10LE:
        rc = libyuv::I210ToI420(d16[0], ls[0] / 2, d16[1], ls[1] / 2, d16[2], ls[2] / 2, y, w, u, cw, v, cw, w, h);
        break;
    case AV_PIX_FMT_YUV444P10LE:
        rc = libyuv::I410ToI420(d16[0], ls[0] / 2, d16[1], ls[1] / 2, d16[2], ls[2] / 2, y, w, u, cw, v, cw, w, h);
        break;
    case AV_PIX_FMT_YUV420P12LE:
        rc = libyuv::I012ToI420(d16[0], ls[0] / 2, d16[1], ls[1] / 2, d16[2], ls[2] / 2, y, w, u, cw, v, cw, w, h);
        break;
    default:
        break;
    }
    // rc is still -1 for a format without a case above, and nonzero when libyuv refused the
    // picture.
    if (rc != 0) {
        const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(fmt));
        ZTPLAY_LOG_AT(zt::kLogError, "[%s ch:%d this:%p] ===vorn unsupported picture format:%s\n", "null", m_nChannel,
               static_cast<void*>(this), name ? name : "?");
        return -1;
    }
    out->pY = y;
    out->pU = u;
    out->pV = v;
    out->PitchY = static_cast<uint32_t>(w);
    out->PitchUV = static_cast<uint32_t>(cw);
    return 0;
}
