/*
 * The media frame: a 40-byte head followed by the payload of one video
 * access unit or one block of equal-length audio packets. Devices send
 * frames in this form, the SDKs pass them on unchanged, the player decodes
 * them and the private record format stores them as they are.
 *
 * All multi-byte fields are little-endian (the only byte order we build for).
 * Plain C so the network and ONVIF SDKs can include it without C++.
 */
#ifndef ZT_FRAME_H
#define ZT_FRAME_H

#include <stdint.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZT_FRAME_MAGIC "ZTFm"
#define ZT_FRAME_HEAD_LEN 40

/* Frame kinds (offset 4). */
enum {
    ZT_FRAME_KIND_I = 'I', /* key frame */
    ZT_FRAME_KIND_P = 'P', /* predicted frame */
    ZT_FRAME_KIND_V = 'V', /* refresh frame: needs only an earlier 'I' frame */
    ZT_FRAME_KIND_A = 'A'  /* audio */
};

/* Video codec numbers (offset 5, video frames). */
enum {
    ZT_VCODEC_H264 = 1,
    ZT_VCODEC_H264_B = 2,
    ZT_VCODEC_JPEG = 4,
    ZT_VCODEC_JPEG_RTP = 5,
    ZT_VCODEC_H265 = 7,
    ZT_VCODEC_H265_B = 8,
    ZT_VCODEC_H264_C = 9,
    ZT_VCODEC_H265_C = 10
};

/* Audio codec numbers (offset 5, audio frames). */
enum {
    ZT_ACODEC_PCMA = 1,
    ZT_ACODEC_PCMU = 2,
    ZT_ACODEC_DVI4 = 3,
    ZT_ACODEC_G726_16_ONVIF = 4,
    ZT_ACODEC_G726_24_ONVIF = 5,
    ZT_ACODEC_G726_32_ONVIF = 6,
    ZT_ACODEC_G726_40_ONVIF = 7,
    ZT_ACODEC_AAC = 10,
    ZT_ACODEC_GSM = 27,
    ZT_ACODEC_G722 = 30,
    ZT_ACODEC_G726_16 = 36,
    ZT_ACODEC_G726_24 = 37,
    ZT_ACODEC_G726_32 = 38,
    ZT_ACODEC_G726_40 = 39
};

/* Flags byte (offset 7). */
#define ZT_FRAME_FLAG_DECODE_ONLY 0x01u

/* Video flags (offset 38). */
#define ZT_VFLAG_REF_DIST_SHIFT 2
#define ZT_VFLAG_REF_DIST_MASK 0x07FFu /* bits 2..12 after the shift */
#define ZT_VFLAG_FISHEYE 0x2000u       /* bit 13 */

#pragma pack(push, 1)

typedef struct __ZT_AUDIO_HEAD_S__ {
    uint32_t SampleRate; /* offset 32 */
    uint8_t Channels;    /* offset 36 */
    uint8_t BitsPerSample; /* offset 37 */
    uint16_t PackLen;    /* offset 38: one audio packet in bytes */
} __ZT_AUDIO_HEAD_S__;

typedef struct __ZT_VIDEO_HEAD_S__ {
    uint16_t Width;      /* offset 32 */
    uint16_t Height;     /* offset 34 */
    uint8_t FrameRate;   /* offset 36 */
    uint8_t Reserved;    /* offset 37 */
    uint16_t Flags;      /* offset 38 */
} __ZT_VIDEO_HEAD_S__;

typedef struct __ZT_FRAME_S__ {
    char Magic[4];        /* "ZTFm" */
    uint8_t FrameType;    /* 'I', 'P', 'V', 'A' */
    uint8_t Codec;        /* see the codec enums */
    uint8_t Channel;      /* bits 0-6 channel, bit 7 reserved */
    uint8_t Flags;        /* bit 0 decode only */
    int32_t FrameNo;      /* video frame counter */
    uint32_t FrameSize;   /* payload bytes; 0 marks a control frame */
    uint64_t Time;        /* wall clock, microseconds since the epoch (UTC) */
    uint64_t Pts;         /* presentation time, microseconds */
    union {
        __ZT_VIDEO_HEAD_S__ VideoHead;
        __ZT_AUDIO_HEAD_S__ AudioHead;
    };
    /* payload follows at offset 40 */
} __ZT_FRAME_S__;

#pragma pack(pop)

/* A decoded picture description (planes are I420 on this platform). */
typedef struct __ZT_DEC_FRAME_S__ {
    uint8_t* pY;
    uint8_t* pU;       /* interleaved chroma in a two-plane picture */
    uint8_t* pV;       /* null marks a two-plane picture */
    void* hDecFrame;   /* decoder frame handed to the consumer (ZTFreeAVFrame) */
    uint32_t Width;
    uint32_t Height;
    uint32_t PitchY;
    uint32_t PitchUV;
    uint8_t Reserved0;
    uint8_t HasAlpha;  /* overlay picture carries alpha */
    uint8_t Channel;
    uint8_t Reserved1[5];
} __ZT_DEC_FRAME_S__;

/* A decoded picture as queued and rendered: head copy, description, and the
 * I420 planes from byte 96 when the picture owns them. An owning picture is
 * allocated with zt_picture_bytes() bytes, one that borrows the decoder's
 * planes with ZT_PICTURE_ALLOC_EXTRA bytes. */
typedef struct __ZT_PICTURE_S__ {
    __ZT_FRAME_S__ Head;
    __ZT_DEC_FRAME_S__ Dec;
    /* planes follow at byte 96 */
} __ZT_PICTURE_S__;

#define ZT_PICTURE_HEAD_LEN 96
#define ZT_PICTURE_ALLOC_EXTRA 104

/* Chroma planes of a 4:2:0 picture keep the last column and row of an odd
 * size: (width + 1) / 2 by (height + 1) / 2, and that is their pitch. */
static inline size_t zt_chroma_extent(uint32_t luma) { return ((size_t)luma + 1) / 2; }
/* Bytes of a picture that owns tightly packed I420 planes of that size. */
static inline size_t zt_picture_bytes(uint32_t width, uint32_t height)
{
    return (size_t)width * height + 2 * zt_chroma_extent(width) * zt_chroma_extent(height) + ZT_PICTURE_ALLOC_EXTRA;
}

static inline int zt_frame_channel(const __ZT_FRAME_S__* f) { return f->Channel & 0x7F; }
static inline int zt_frame_is_video(const __ZT_FRAME_S__* f) { return f->FrameType != ZT_FRAME_KIND_A; }
/* The number of the 'I' frame a 'V' frame refers to. */
static inline int32_t zt_frame_ref_number(const __ZT_FRAME_S__* f)
{
    return f->FrameNo - (int32_t)((f->VideoHead.Flags >> ZT_VFLAG_REF_DIST_SHIFT) & ZT_VFLAG_REF_DIST_MASK);
}
/* Codecs whose payloads are kept in start-code form. */
static inline int zt_codec_is_startcode(unsigned codec)
{
    return codec == 1 || codec == 2 || codec == 7 || codec == 8 || codec == 9 || codec == 10;
}

#ifdef __cplusplus
}
static_assert(sizeof(__ZT_FRAME_S__) == 40, "frame head is 40 bytes");
static_assert(sizeof(__ZT_DEC_FRAME_S__) == 56, "decoded picture description is 56 bytes");
static_assert(sizeof(__ZT_PICTURE_S__) == ZT_PICTURE_HEAD_LEN, "picture head is 96 bytes");
#endif

#endif
