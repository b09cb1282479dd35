// Block cipher and base64 helpers for stored secrets.
//
// AES-128 on independent 16-byte blocks (no chaining, no padding), so every
// block is exactly standard AES-128 of that block. The process-wide object is
// keyed from ZTDbSettings::cipherKey() on first use and read-only afterwards;
// every function here may run on any thread.
#pragma once

class AES
{
public:
    explicit AES(const unsigned char* key);

    // One 16-byte block in place.
    void Cipher(unsigned char* block) const;
    void InvCipher(unsigned char* block) const;
    // Blocks starting at 0, 16, 32, ... below length, in place. For Cipher a
    // length of 0 means strlen(data) + 1; InvCipher with 0 does nothing.
    // The buffer must reach the end of the last block. Returns data.
    void* Cipher(void* data, int length = 0) const;
    void* InvCipher(void* data, int length) const;

private:
    void run(unsigned char* data, int blocks, bool encrypt) const;
    unsigned char m_key[16];
};

// Encrypt / decrypt in place with the process-wide cipher object.
void* aes_endec(void* data, unsigned long length);
void* aes_dec(void* data, unsigned long length);

// Decodes a zero-terminated base64 text; returns the number of bytes written,
// 0 for a text that starts with a carriage return, -1 when a group holds a
// character outside the alphabet. out is not zero-terminated.
int base64_64_to_bits(char* out, const char* in);
