// The byte transformations of the private protocol: scrambling, the two AES
// envelopes' ciphers, the SHA-1 and SHA-256 digests and hexadecimal text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One piece of additional authenticated data; null or empty pieces are skipped.
struct zt_aad_piece {
    const void* data;
    size_t len;
};

// AES-256-GCM of both protocols: ciphertext at out (may equal plain), then a
// fresh 12-byte IV, then the 16-byte tag. Returns plain_len + 28, or 0 on any
// failure. Each thread keeps the key schedule of its last key per direction.
size_t zt_aes256gcm_encrypt(const uint8_t* key, size_t key_len, const uint8_t* plain, size_t plain_len,
                            uint8_t* out, size_t out_cap, const zt_aad_piece* aad, size_t aad_count);
// The inverse (in place allowed); returns the plain length, or 0 on any
// failure, a tag that does not verify included, with the output wiped.
size_t zt_aes256gcm_decrypt(const uint8_t* key, size_t key_len, const uint8_t* in, size_t in_len,
                            uint8_t* out, size_t out_cap, const zt_aad_piece* aad, size_t aad_count);

// Mode-1 scrambling of a range in place, and its exact inverse.
void zt_scramble(uint8_t* bytes, size_t len);
void zt_unscramble(uint8_t* bytes, size_t len);

// 2 * count upper-case digits and a zero; needs 2 * count < capacity.
bool zt_hex_to_string(const uint8_t* bytes, size_t count, char* text, size_t capacity);
// Pairs of digits (either case) to bytes; odd or over-long input writes nothing.
void zt_string_to_hex(const char* text, size_t len, uint8_t* bytes, size_t capacity);

namespace ztnet {
// AES-128-OFB in place (the same call encrypts and decrypts).
bool aes128_ofb(const uint8_t key[16], const uint8_t iv[16], uint8_t* data, size_t len);
// SHA-1 or SHA-256 (OpenSSL EVP) over ranges added in turn; done() writes
// 20 or 32 bytes and answers false when any step failed.
class Digest {
public:
    enum Kind { sha1, sha256 };
    explicit Digest(Kind kind);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;
    void add(const void* p, size_t n);
    void add(const std::vector<uint8_t>& v) { add(v.data(), v.size()); }
    bool done(uint8_t* out);

private:
    void* ctx_;
    bool ok_;
};
// SHA-1 over several ranges as upper-case hexadecimal text.
std::string sha1_hex_upper(const zt_aad_piece* pieces, size_t count);
// Overwrites memory the optimiser may not drop (secrets).
void secure_wipe(void* p, size_t n);
void secure_wipe(std::string& s);
} // namespace ztnet

namespace zt {
// SHA-256 of text as 64 lower-case hexadecimal characters (the account
// digests of the login).
void sha256(const std::string& text, std::string& out);
} // namespace zt
