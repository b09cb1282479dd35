/*
 * Passes compressed frames either to a registered callback or to a decoder owned here, and returns
 * the picture's planes. DecodeVideoFrame is the way in: with a callback set it goes straight to
 * DecodeByCallback, otherwise the frame must pass the head, start-code and gap checks before a
 * decoder is made or reused. The hardware and hand-over settings reach a decoder only when it is
 * created, so they should be set before the first frame.
 */
#include "Decoder/VideoDecodeWrapper.h"

#include <cstring>
#include <new>

#include "Decoder/FFmpegDecoder.h"

VideoDecodeWrapper::VideoDecodeWrapper() = default;

VideoDecodeWrapper::~VideoDecodeWrapper()
{
    delete m_pDecoder;
    delete[] m_pCallbackPicture;
}

void VideoDecodeWrapper::RegisterManyCallbacks(const ZTPlayManyCallbacks* callbacks)
{
    m_pCallbackUser = callbacks ? callbacks->user : nullptr;
    m_pVideoDecodeCallback = callbacks ? callbacks->video_decode : nullptr;
}

// Keeps the callback and the settings. Planes in the decoder or the callback buffer are gone
// afterwards; handed-over frames live on.
void VideoDecodeWrapper::ResetDecodeState()
{
    delete m_pDecoder;
    m_pDecoder = nullptr;
    m_bWaitKeyFrame = true;
    m_nLastFrameNo = 0;
    m_nCodecClass = m_nWidth = m_nHeight = 0;
    delete[] m_pCallbackPicture;
    m_pCallbackPicture = nullptr;
    m_nCallbackPictureSize = 0;
}

// A change of class makes a new decoder, so going from 2 to 9 keeps the current one while 1 to 2
// replaces it.
int VideoDecodeWrapper::CodecClass(unsigned codec_number)
{
    if (codec_number == 9)
        return 2;
    if (codec_number == 10)
        return 8;
    return static_cast<int>(codec_number);
}

int VideoDecodeWrapper::DecodeByCallback(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out)
{
    const size_t w = frame->VideoHead.Width, h = frame->VideoHead.Height;
    // Odd sizes keep their last chroma column and row.
    const size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
    // For 7x5, cw is 4 and ch is 3: Y takes 35 bytes, U starts at 35 and V at 47, counted from the
    // end of the picture head.
    const size_t need = w * h + 2 * cw * ch + ZT_PICTURE_ALLOC_EXTRA;
    if (m_nCallbackPictureSize < need) {
        delete[] m_pCallbackPicture;
        m_pCallbackPicture = new (std::nothrow) unsigned char[need];
        m_nCallbackPictureSize = m_pCallbackPicture ? need : 0;
        if (!m_pCallbackPicture)
            return -1;
    }
    __ZT_PICTURE_S__* pic = reinterpret_cast<__ZT_PICTURE_S__*>(m_pCallbackPicture);
    std::memcpy(&pic->Head, frame, ZT_FRAME_HEAD_LEN);
    std::memset(&pic->Dec, 0, sizeof pic->Dec);
    pic->Dec.pY = m_pCallbackPicture + ZT_PICTURE_HEAD_LEN;
    pic->Dec.pU = pic->Dec.pY + w * h;
    pic->Dec.pV = pic->Dec.pU + cw * ch;
    pic->Dec.PitchY = static_cast<uint32_t>(w);
    pic->Dec.PitchUV = static_cast<uint32_t>(cw);
    pic->Dec.Width = static_cast<uint32_t>(w);
    pic->Dec.Height = static_cast<uint32_t>(h);
    pic->Dec.Channel = static_cast<uint8_t>(zt_frame_channel(frame));
    if (m_pVideoDecodeCallback(frame, m_pCallbackPicture, m_pCallbackUser) != 0)
        return -1;
    // The receiver would free a non-null hDecFrame as a decoder frame, so nothing a callback left
    // there may get through.
    pic->Dec.hDecFrame = nullptr;
    pic->Dec.Reserved0 = 0;
    pic->Dec.HasAlpha = 0;
    *out = pic->Dec;
    return 0;
}

int VideoDecodeWrapper::DecodeVideoFrame(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out, bool full)
{
    if (!frame || !out)
        return -1;
    if (m_pVideoDecodeCallback)
        return DecodeByCallback(frame, out);
    if (std::memcmp(frame->Magic, ZT_FRAME_MAGIC, 4) != 0)
        return -1;
    const unsigned char* payload = reinterpret_cast<const unsigned char*>(frame) + ZT_FRAME_HEAD_LEN;
    if (zt_codec_is_startcode(frame->Codec) &&
        (frame->FrameSize < 4 || payload[0] != 0 || payload[1] != 0 || payload[2] != 0 || payload[3] != 1))
        return -1;

    if (frame->FrameType == ZT_FRAME_KIND_P) {
        // With 7 decoded last, P frame 9 starts the wait and P frame 10 is refused too, until a
        // frame of another kind decodes. A last number of 0 means there is nothing to compare
        // with.
        if (m_nLastFrameNo != 0 && frame->FrameNo != m_nLastFrameNo + 1)
            m_bWaitKeyFrame = true;
        if (m_bWaitKeyFrame)
            return -1;
    }

    const int cls = CodecClass(frame->Codec);
    const int w = frame->VideoHead.Width, h = frame->VideoHead.Height;
    if (!m_pDecoder || cls != m_nCodecClass || w != m_nWidth || h != m_nHeight) {
        delete m_pDecoder;
        m_pDecoder = new (std::nothrow) CFFmpegDecoder(m_bHardware);
        if (!m_pDecoder) {
            m_bWaitKeyFrame = true;
            m_nLastFrameNo = 0;
            m_nCodecClass = m_nWidth = m_nHeight = 0;
            return -2;
        }
        m_pDecoder->SetHandOverFrame(m_bHandOverFrame);
        m_nCodecClass = cls;
        m_nWidth = w;
        m_nHeight = h;
    }

    int rc = full ? m_pDecoder->DecodeFrame(frame, out) : m_pDecoder->DecodeFrameAU(frame, out);
    // -3 counts as success: the decoder has taken the frame in, and the next one may build on it.
    if (rc == 0 || rc == -3) {
        m_nLastFrameNo = frame->FrameNo;
        m_bWaitKeyFrame = false;
    } else {
        m_bWaitKeyFrame = true;
    }
    return rc;
}
