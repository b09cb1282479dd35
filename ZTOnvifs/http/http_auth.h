// HTTP authentication helpers: Digest (RFC 2617 / 2069) and Basic, MD5 and
// base64, and the per-host nonce cache of answered Authentication-Info.
#pragma once

#include <map>
#include <string>

using DetailsMap = std::map<std::string, std::string>;

int challenge2auth(const char* challenge, const char* user, const char* password, const char* host, const char* uri,
                   const char* method, std::string& authorization, DetailsMap& details);
bool Auth_Info(const char* info, const char* host, DetailsMap& details);
bool parseDetails(const char* text, DetailsMap& details);
void append_Details(std::string& out, const std::string& key, const DetailsMap& details);
void Makeup_A1(std::string& out, const DetailsMap& details);
void Makeup_A2(std::string& out, const DetailsMap& details);
void Makeup_MD5Response(const std::string& A1, const std::string& A2, std::string& response, const DetailsMap& details);
void tolower(char* text);
// Tests empty the cache between cases.
void clear_nonce_cache();
std::size_t nonce_cache_size(const std::string& host);

class MD5 {
public:
    MD5();
    explicit MD5(const std::string& text);
    void init();
    void update(const unsigned char* input, unsigned length);
    void update(const char* input, unsigned length);
    MD5& finalize();
    std::string hexdigest() const;

private:
    void transform(const unsigned char block[64]);
    bool m_finalized = false;
    unsigned char m_buffer[64];
    unsigned m_count[2];
    unsigned m_state[4];
    unsigned char m_digest[16];
};
std::string md5(const std::string& text);

class CZTBase64 {
public:
    // `out` holds 4 * ceil(length / 3) + 1 bytes.
    static void base64_bits_to_64(unsigned char* out, const unsigned char* in, int length);
    static int base64_64_to_bits(char* out, const char* in);
};
