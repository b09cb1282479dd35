// SHA-256 (FIPS 180-4), used for the account digests of the login.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zt {

class SHA256 {
public:
    SHA256() { init(); }
    void init();
    void update(const void* data, size_t len);
    void final(uint8_t digest[32]);
    // Runs the compression function over count 64-byte blocks.
    void transform(const uint8_t* blocks, size_t count);

private:
    uint32_t h_[8];
    uint8_t buf_[64];
    size_t buf_len_;
    uint64_t total_;
};

// Digest of text as 64 lower-case hexadecimal characters.
void sha256(const std::string& text, std::string& out);

} // namespace zt
