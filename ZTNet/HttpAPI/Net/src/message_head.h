// Result codes of the stream runtime and the fixed layout of a stream
// packet prefix.
#pragma once

#include <cstdint>
#include <cstring>

namespace zt {

enum net_error_code : int32_t {
    NET_SUCCESS = 0,
    NET_FAIL = -1,
    NET_UNKNOWN = -2,
    NET_ENCRIPT_ERROR = -3,
    NET_DECRIPT_ERROR = -4,
    NET_UNKNOWN_5 = -5, // unparsable JSON
    NET_PARSE_JSON_HEAD_ERROR = -6,
    NET_PARSE_JSON_BODY_ERROR = -7,
    NET_BUFFER_RESIZE_ERROR = -8,
    NET_BUFFER_APPEND_ERROR = -9,
    NET_ALLOC_ERROR = -10,
    NET_HEAD_SIZE_TOO_BIG = -11,
    NET_FRAME_TAG_ERROR_OR_SIZE_TOO_BIG = -12,
    NET_FRAME_BODY_SIZE_ERROR = -13,
    NET_FRAME_HEAD_SIZE_INCORRECT = -14,
    NET_DEVICE_VERSION_ERROR = -15,
    NET_NEED_OPENSSL = -16,
};

const char* net_error_text(int code);

// Packet prefix: magic, head length H, body length B, total T = H + B + P,
// all 32-bit little-endian.
constexpr char kPacketMagic[4] = {'M', 'P', 'T', 'g'};
constexpr std::size_t kPrefixLen = 16;
// Largest T + 16 a packet may have.
constexpr std::uint64_t kMaxPacketLen = 0xFFFFFF;
// An encrypted block is the cipher text, a 12-byte IV and a 16-byte tag.
constexpr std::size_t kGcmOverhead = 28;
constexpr std::uint32_t kMaxFrameLen = 0x1000000;

inline std::uint32_t get_le32(const void* p)
{
    const unsigned char* b = static_cast<const unsigned char*>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

inline void put_le32(void* p, std::uint32_t v)
{
    unsigned char* b = static_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v);
    b[1] = static_cast<unsigned char>(v >> 8);
    b[2] = static_cast<unsigned char>(v >> 16);
    b[3] = static_cast<unsigned char>(v >> 24);
}

} // namespace zt
