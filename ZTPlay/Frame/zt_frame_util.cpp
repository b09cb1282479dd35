#include "zt_frame_util.h"
#include "zt_picture_cache.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "RecordFile/BaseRecordFile.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// First 00 00 01 in [p, end), or end. Walks to a word boundary, then tests a
// word at a time for a zero byte and looks closer only where one shows up.
const uint8_t* find_3byte_code(const uint8_t* p, const uint8_t* end)
{
    if (end - p < 3)
        return end;
    const uint8_t* aligned = p + ((4 - ((uintptr_t)p & 3)) & 3);
    for (; p < aligned && p + 3 <= end; ++p)
        if (p[0] == 0 && p[1] == 0 && p[2] == 1)
            return p;
    for (; p + 6 <= end; p += 4) {
        uint32_t x;
        std::memcpy(&x, p, 4);
        if ((x - 0x01010101u) & ~x & 0x80808080u) {
            if (p[1] == 0) {
                if (p[0] == 0 && p[2] == 1)
                    return p;
                if (p[2] == 0 && p[3] == 1)
                    return p + 1;
            }
            if (p[3] == 0) {
                if (p[2] == 0 && p[4] == 1)
                    return p + 2;
                if (p[4] == 0 && p[5] == 1)
                    return p + 3;
            }
        }
    }
    for (; p + 3 <= end; ++p)
        if (p[0] == 0 && p[1] == 0 && p[2] == 1)
            return p;
    return end;
}

// Annex B scan: a zero byte just before 00 00 01 belongs to the start code.
const uint8_t* find_start_code(const uint8_t* p, const uint8_t* end)
{
    const uint8_t* out = find_3byte_code(p, end);
    if (p < out && out < end && out[-1] == 0)
        --out;
    return out;
}

// Walks the NAL units; calls emit(nal, len) for each. Returns the standard
// payload length (0 when there is no unit at all). An empty unit (a start
// code right behind another) carries nothing and is left out: kept, the one
// at the end of a converted payload would be dropped by the next pass, and
// the converted frame would not count as standard.
template <class Emit>
size_t walk_nal_units(const uint8_t* payload, size_t len, Emit&& emit)
{
    const uint8_t* end = payload + len;
    const uint8_t* nal = find_start_code(payload, end);
    size_t total = 0;
    for (;;) {
        while (nal < end && !*(nal++))
            ;
        if (nal == end)
            break;
        const uint8_t* nal_end = find_start_code(nal, end);
        size_t n = (size_t)(nal_end - nal);
        if (n) {
            if (!emit(nal, n))
                return (size_t)-1;
            total += 4 + n;
        }
        nal = nal_end;
    }
    return total;
}

bool is_startcode_video(const __ZT_FRAME_S__* f)
{
    return std::memcmp(f->Magic, ZT_FRAME_MAGIC, 4) == 0 && f->FrameType != ZT_FRAME_KIND_A &&
           zt_codec_is_startcode(f->Codec);
}

const uint8_t kStartCode[4] = {0, 0, 0, 1};

} // namespace

size_t zt_standard_frame_length(const __ZT_FRAME_S__* frame, size_t payload_len)
{
    const uint8_t* payload = reinterpret_cast<const uint8_t*>(frame) + ZT_FRAME_HEAD_LEN;
    size_t n = walk_nal_units(payload, payload_len, [](const uint8_t*, size_t) { return true; });
    return ZT_FRAME_HEAD_LEN + (n ? n : payload_len);
}

bool zt_frame_needs_standard(const __ZT_FRAME_S__* frame, size_t payload_len)
{
    if (!is_startcode_video(frame) || payload_len == 0)
        return false;
    const uint8_t* payload = reinterpret_cast<const uint8_t*>(frame) + ZT_FRAME_HEAD_LEN;
    // A payload that opens with a 4-byte start code is taken as the sender
    // made it, whatever codes its later units have: decoders and other
    // players read both forms, and a stored frame stays the frame received.
    if (payload_len >= 4 && std::memcmp(payload, kStartCode, 4) == 0)
        return false;
    // Already standard when every unit the conversion would write sits in
    // the payload exactly as it would be written: behind 00 00 00 01, with
    // nothing dropped in between.
    const uint8_t* cursor = payload;
    bool same = true;
    size_t n = walk_nal_units(payload, payload_len, [&](const uint8_t* nal, size_t len) {
        if (same && (nal - cursor != 4 || std::memcmp(cursor, kStartCode, 4) != 0))
            same = false;
        cursor = nal + len;
        return true;
    });
    if (n == 0)
        return false; // no start code at all: kept as it is
    return !(same && cursor == payload + payload_len);
}

int zt_convert_to_standard_frame(void* target, size_t target_len, const __ZT_FRAME_S__* source,
                                 size_t payload_len)
{
    assert(target && source && target_len);
    if (!target || !source || target_len < ZT_FRAME_HEAD_LEN)
        return -1;
    uint8_t* dst = static_cast<uint8_t*>(target);
    const uint8_t* payload = reinterpret_cast<const uint8_t*>(source) + ZT_FRAME_HEAD_LEN;
    if (zt_standard_frame_length(source, payload_len) > target_len)
        return -1;
    std::memcpy(dst, source, ZT_FRAME_HEAD_LEN);
    uint8_t* out = dst + ZT_FRAME_HEAD_LEN;
    size_t n = walk_nal_units(payload, payload_len, [&](const uint8_t* nal, size_t len) {
        std::memcpy(out, kStartCode, 4);
        std::memcpy(out + 4, nal, len);
        out += 4 + len;
        return true;
    });
    __ZT_FRAME_S__* head = reinterpret_cast<__ZT_FRAME_S__*>(dst);
    if (n) {
        head->FrameSize = (uint32_t)n;
    } else {
        std::memcpy(out, payload, payload_len);
        out += payload_len;
        head->FrameSize = (uint32_t)payload_len;
    }
    size_t used = (size_t)(out - dst);
    std::memset(out, 0, target_len - used);
    return (int)used;
}

int convert_to_standard_frame(void* target, int target_len, const __ZT_FRAME_S__* source)
{
    assert(target && source && target_len);
    if (!target || !source || target_len <= 0)
        return -1;
    return zt_convert_to_standard_frame(target, (size_t)target_len, source, source->FrameSize);
}

int write_standard_record_frame(CBaseRecordFile* file, __ZT_FRAME_S__* frame, int* length)
{
    if (!file || !frame || !length || *length < ZT_FRAME_HEAD_LEN)
        return -1;
    size_t payload = (size_t)*length - ZT_FRAME_HEAD_LEN;
    if (frame->FrameSize < payload)
        payload = frame->FrameSize;
    void* to_write = frame;
    if (zt_frame_needs_standard(frame, payload)) {
        size_t need = zt_standard_frame_length(frame, payload);
        unsigned char* buf = file->StandardFrameBuffer(need > ZT_STANDARD_FRAME_BUF ? need : ZT_STANDARD_FRAME_BUF);
        if (!buf)
            return -1;
        int used = zt_convert_to_standard_frame(buf, need, frame, payload);
        if (used < 0)
            return -1;
        to_write = buf;
        *length = used;
    }
    return file->WriteFrame(to_write, *length);
}

void zt_free_decoder_frame(void* handle)
{
    if (!handle)
        return;
    AVFrame* f = static_cast<AVFrame*>(handle);
    av_frame_free(&f);
}

extern "C" void ZTFreePicture(__ZT_PICTURE_S__* picture)
{
    if (!picture)
        return;
    zt_free_decoder_frame(picture->Dec.hDecFrame);
    zt_picture_release(picture);
}
