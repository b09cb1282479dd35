// The simulator's one Base64 writer (RFC 4648 alphabet, "=" padding), for
// the pictures and keys its answers carry.
#pragma once

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zt_devsim {

inline std::string base64_text(const void* data, size_t length)
{
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                  static_cast<const unsigned char*>(data), int(length));
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

template <typename Bytes> std::string base64_text(const Bytes& bytes)
{
    return base64_text(bytes.data(), bytes.size());
}

} // namespace zt_devsim
