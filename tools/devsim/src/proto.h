// Byte-level pieces of the device side: little-endian fields, the 16-byte
// message head, scrambling, digests and ciphers, the SRP-6 server.
// Everything is written out field by field, never through packed structs,
// so that the bytes on the wire are exactly the ones built here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zt_devsim {

using Bytes = std::vector<uint8_t>;

inline void put_u16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void put_u32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }
inline void put_u64(uint8_t* p, uint64_t v) { for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i)); }
inline uint16_t get_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t get_u32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t get_u64(const uint8_t* p) { return get_u32(p) | (uint64_t(get_u32(p + 4)) << 32); }

// DateTime on the wire (u16 year, month, day, hour, minute, second, 0) as UTC
// microseconds; 0 for a time before 1970 or none.
uint64_t get_datetime_us(const uint8_t* p);

inline void append(Bytes& b, const void* p, size_t n)
{
    if (n == 0) return;
    // resize + memcpy rather than a range insert, which gcc 12 -O2 warns about wrongly.
    const size_t at = b.size();
    b.resize(at + n);
    std::memcpy(b.data() + at, p, n);
}
inline void append_u32(Bytes& b, uint32_t v) { uint8_t t[4]; put_u32(t, v); append(b, t, 4); }
inline void append_str0(Bytes& b, const std::string& s) { append(b, s.data(), s.size()); b.push_back(0); }

// The 16-byte head of a private-protocol message.
struct MsgHead {
    uint8_t flags = 0;  // bits 0-1 mode bits, bits 2-7 extension length
    uint8_t family = 0;
    uint16_t ack = 0;
    uint16_t type = 0;
    uint16_t sub = 0;
    uint32_t size = 0;
    uint32_t seq = 0;

    void encode(uint8_t* p) const
    {
        p[0] = flags; p[1] = family;
        put_u16(p + 2, ack); put_u16(p + 4, type); put_u16(p + 6, sub);
        put_u32(p + 8, size); put_u32(p + 12, seq);
    }
    static MsgHead decode(const uint8_t* p)
    {
        MsgHead h;
        h.flags = p[0]; h.family = p[1];
        h.ack = get_u16(p + 2); h.type = get_u16(p + 4); h.sub = get_u16(p + 6);
        h.size = get_u32(p + 8); h.seq = get_u32(p + 12);
        return h;
    }
    size_t ext_len() const { return flags & 0xFC; }
    int mode_bits() const { return flags & 3; }
};

constexpr size_t kHeadLen = 16;
constexpr uint32_t kMaxMsgSize = 16777216;
constexpr uint16_t kSrpType = 10000, kSrpSubA = 10001, kSrpSubM1 = 10002;
constexpr uint16_t kEnvelopeType = 10003;
constexpr uint16_t kHeartbeatType = 32;
constexpr size_t kTrailerLen = 272;
constexpr size_t kOfbBlockLen = 400, kV1BlockLen = 272, kGcmExtra = 28;

// Scrambled mode (mode bits 2 on the wire), in place.
void scramble(uint8_t* p, size_t n);
void unscramble(uint8_t* p, size_t n);

// Digests and text forms.
Bytes sha1(const Bytes& data);
Bytes sha256(const void* data, size_t n);
std::string hex_upper(const uint8_t* p, size_t n);
std::string hex_lower(const uint8_t* p, size_t n);
// Pairs of hexadecimal digits to bytes; false on an odd length or a non-digit.
bool parse_hex(const std::string& text, Bytes& out);
Bytes random_bytes(size_t n);

// AES-128-OFB over a range, in place (its own inverse).
bool aes128_ofb(const uint8_t key[16], const uint8_t iv[16], uint8_t* p, size_t n);
// AES-256-GCM: returns ciphertext | 12-byte IV | 16-byte tag, or empty on failure.
// aad is the list of ranges authenticated in order.
struct Range { const uint8_t* p; size_t n; };
Bytes gcm_encrypt(const Bytes& key, const uint8_t* plain, size_t n, std::initializer_list<Range> aad,
                  const uint8_t* fixed_iv = nullptr);
// Decrypts a block of plain length + 28; false on a bad tag or a short block.
bool gcm_decrypt(const Bytes& key, const uint8_t* block, size_t n, std::initializer_list<Range> aad, Bytes& plain);

// SRP-6 server of one handshake (RFC 5054 1024-bit group, SHA-1), with the
// proof forms of the devices: M1 = H(H(N) xor H(g) | H(I) | PAD(s) | PAD(A) | PAD(B) | PAD(S)),
// M2 = H(PAD(A) | PAD(M1) | PAD(S)), all texts in upper-case big-number hex.
class SrpServer {
public:
    SrpServer();
    ~SrpServer();
    SrpServer(const SrpServer&) = delete;
    SrpServer& operator=(const SrpServer&) = delete;

    // Salt and b may be given (tests); otherwise they are drawn at random.
    bool start(const std::string& identity, const std::string& password, const Bytes& salt = {},
               const Bytes& b = {});
    std::string B_hex() const { return B_hex_; }
    std::string salt_hex() const { return salt_hex_; }
    // Takes the client's A and M1 texts; true when M1 proves the password.
    bool verify(const std::string& A_hex, const std::string& M1_hex);
    std::string M2_hex() const { return M2_hex_; }
    std::string S_hex() const { return S_hex_; }
    std::string expected_M1_hex() const { return M1_hex_; }
    // Key and IV areas (first bytes; the rest of the 1024-byte areas is zero).
    Bytes key() const;
    Bytes iv() const;
    static std::string N_hex();

private:
    struct Impl;
    Impl* d_;
    std::string B_hex_, salt_hex_, M1_hex_, M2_hex_, S_hex_;
};

// The 40-byte frame head, built field by field.
struct FrameInfo {
    char kind = 'I';
    uint8_t codec = 1;
    uint8_t channel = 0;
    uint8_t flags = 0;
    int32_t number = 0;
    uint64_t time_us = 0;
    uint64_t pts_us = 0;
    uint16_t width = 640, height = 360;
    uint8_t fps = 25;
    uint16_t word38 = 0;
};
Bytes make_frame(const FrameInfo& info, const Bytes& payload);

} // namespace zt_devsim
