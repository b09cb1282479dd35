// Wire records of the private device protocol: the 16-byte message head, the
// receive buffer of one message, the 12-byte pack head of media streams and
// the buffer of V1 frames. All integers are little-endian on the wire, which
// is the byte order we build for.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#pragma pack(push, 1)
struct MsgHeadWrap {
    uint8_t flags;   // bits 0-1 mode bits, bits 2-7 extension length (byte & 0xFC)
    uint8_t family;  // 0 unless a family gives it a meaning
    uint16_t AckFlag;
    uint16_t MsgType;
    uint16_t MsgSubType;
    uint32_t MsgSize;
    uint32_t Seq;

    unsigned mode_bits() const { return flags & 3u; }
    unsigned ext_len() const { return flags & 0xFCu; }
};

struct PackHead {
    uint8_t flags;
    uint8_t PackType;
    uint16_t PackNum;
    uint32_t FrameNo;
    uint16_t PackNo;
    uint16_t PackSize;

    unsigned ext_len() const { return flags & 0xFCu; }
};
#pragma pack(pop)
static_assert(sizeof(MsgHeadWrap) == 16, "message head is 16 bytes");
static_assert(sizeof(PackHead) == 12, "pack head is 12 bytes");

namespace ztnet {
constexpr uint32_t kMsgInline = 102400;
constexpr uint32_t kMsgMax = 16777216;
constexpr uint32_t kPackData = 8192;
constexpr uint32_t kSendPack = 1400;
constexpr uint32_t kMaxExt = 252;

// Next sequence number of a request (first 1), and of a V1 frame.
uint32_t next_msg_seq();
uint32_t next_frame_seq();

inline MsgHeadWrap make_head(uint16_t type, uint16_t sub, uint32_t size, uint8_t mode_bits = 0, bool with_seq = true)
{
    MsgHeadWrap h{};
    h.flags = uint8_t(mode_bits & 3);
    h.MsgType = type;
    h.MsgSubType = sub;
    h.MsgSize = size;
    h.Seq = with_seq ? next_msg_seq() : 0;
    return h;
}

inline uint32_t rd32(const void* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
inline uint16_t rd16(const void* p)
{
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}
inline void wr32(void* p, uint32_t v) { memcpy(p, &v, 4); }
} // namespace ztnet

// One received message: head, extension and payload. Payloads above the
// inline area live in a heap block of exactly their size (at most 16 MiB).
struct MsgBuf {
    MsgHeadWrap head;
    // Room for the largest extension in front of a full inline payload.
    uint8_t inline_area[ztnet::kMsgInline + ztnet::kMaxExt];
    uint8_t* heap = nullptr;
    uint32_t heap_size = 0;

    MsgBuf() { memset(&head, 0, sizeof head); }
    ~MsgBuf() { free_heap(); }
    MsgBuf(const MsgBuf&) = delete;
    MsgBuf& operator=(const MsgBuf&) = delete;

    void free_heap()
    {
        free(heap);
        heap = nullptr;
        heap_size = 0;
    }
    // Frees a heap block left from before and zeroes the head; the inline
    // area is overwritten by what is received.
    void clear()
    {
        free_heap();
        memset(&head, 0, sizeof head);
    }
    uint8_t* ext() { return inline_area; }
    uint8_t* payload() { return heap ? heap : inline_area + head.ext_len(); }
    const uint8_t* payload() const { return heap ? heap : inline_area + head.ext_len(); }
    uint32_t payload_len() const { return head.MsgSize; }
    // Copies another message whole (used to hand a reply to a waiter).
    bool copy_from(const MsgBuf& o);
};

// One received pack: head, extension, up to 8192 data bytes.
struct PackBuf {
    PackHead head;
    uint8_t rest[ztnet::kMaxExt + ztnet::kPackData];
    const uint8_t* data() const { return rest + head.ext_len(); }
    uint8_t* data() { return rest + head.ext_len(); }
};

// V1 frames: a growable block, and where the frame lies after a receive.
struct FrameBuf {
    std::vector<uint8_t> block;
    size_t frame_offset = 0;
    size_t frame_len = 0;
    size_t unit_len = 0; // every byte behind the inner head (marks may carry data of their own)
    const uint8_t* frame() const { return block.data() + frame_offset; }
};
