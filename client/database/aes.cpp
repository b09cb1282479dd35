/*
 * Encrypts and decrypts caller buffers in place with OpenSSL's AES-128 in ECB mode, and decodes
 * base64 text. The single-block and the length-based calls all end in one routine that takes a
 * block count, and the free functions share one object keyed on first use.
 */
#include "aes.h"

#include "ztdbsettings.h"

#include <openssl/evp.h>

#include <cstring>
#include <stdexcept>

AES::AES(const unsigned char* key)
{
    // Copies 16 bytes, so key must point to at least that many and need not outlive the call.
    std::memcpy(m_key, key, sizeof m_key);
}

void AES::run(unsigned char* data, int blocks, bool encrypt) const
{
    if (blocks <= 0)
        return;
    // A context of its own for each call leaves the object unchanged, so threads can share it.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        throw std::bad_alloc();
    int outl = 0;
    // With padding off, whole blocks come out of the update at once, so no final step is needed
    // and outl must equal the input size.
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, m_key, nullptr, encrypt ? 1 : 0) == 1
              && EVP_CIPHER_CTX_set_padding(ctx, 0) == 1
              && EVP_CipherUpdate(ctx, data, &outl, data, blocks * 16) == 1 && outl == blocks * 16;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        throw std::runtime_error("AES-128 failed");
}

void AES::Cipher(unsigned char* block) const
{
    run(block, 1, true);
}

void AES::InvCipher(unsigned char* block) const
{
    run(block, 1, false);
}

void* AES::Cipher(void* data, int length) const
{
    if (!data)
        return data;
    if (length == 0)
        length = int(std::strlen(static_cast<const char*>(data))) + 1;
    // Rounds up to whole blocks: a length of 17 gives 2 blocks, so 32 bytes of the buffer are
    // rewritten.
    if (length > 0)
        run(static_cast<unsigned char*>(data), (length + 15) / 16, true);
    return data;
}

void* AES::InvCipher(void* data, int length) const
{
    if (data && length > 0)
        run(static_cast<unsigned char*>(data), (length + 15) / 16, false);
    return data;
}

static const AES& processCipher()
{
    // A local static is initialised once even when threads race to the first call. The key is
    // copied then, so a later change of it has no effect here.
    static const AES cipher(reinterpret_cast<const unsigned char*>(ZTDbSettings::cipherKey().constData()));
    return cipher;
}

void* aes_endec(void* data, unsigned long length)
{
    return processCipher().Cipher(data, int(length));
}

void* aes_dec(void* data, unsigned long length)
{
    return processCipher().InvCipher(data, int(length));
}

static int decodeChar(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

int base64_64_to_bits(char* out, const char* in)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in);
    if (p[0] == '+' && p[1] == ' ')
        p += 2;
    // An empty text is not caught here: its terminator fails as a character and gives -1.
    if (*p == '\r')
        return 0;
    int count = 0;
    for (;;) {
        const int a = decodeChar(p[0]);
        // The characters are checked in order and the terminator counts as invalid, so a text that
        // ends inside a group is never read past its end. Bytes of earlier groups are already in
        // out when -1 is returned.
        if (a < 0)
            return -1;
        const int b = decodeChar(p[1]);
        if (b < 0)
            return -1;
        const bool thirdPad = p[2] == '=';
        const int c = thirdPad ? 0 : decodeChar(p[2]);
        if (c < 0)
            return -1;
        const bool fourthPad = p[3] == '=';
        const int d = fourthPad ? 0 : decodeChar(p[3]);
        if (d < 0)
            return -1;
        *out++ = char((a << 2) | (b >> 4));
        ++count;
        // Padding shortens the last group: "TWE=" gives the two bytes "Ma", "TQ==" only "M".
        if (!thirdPad) {
            *out++ = char(((b << 4) & 0xf0) | (c >> 2));
            ++count;
            if (!fourthPad) {
                *out++ = char(((c << 6) & 0xc0) | d);
                ++count;
            }
        }
        p += 4;
        // Whatever follows the padding, or a carriage return between groups, is not read.
        if (fourthPad || *p == '\0' || *p == '\r')
            return count;
    }
}
