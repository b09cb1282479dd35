// A raw-socket client for checking the simulator byte by byte, with its own
// field writers and its own cipher calls (not the simulator's), so that a
// wrong byte on the device side shows up here.
#pragma once

#include "zt_command.h"
#include <arpa/inet.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#include <json/json.h>

#include "zt_test_env.h"

namespace rawtest {

using Bytes = std::vector<uint8_t>;

// The writers and readers shift byte by byte, so the wire order is little-endian on any host: w32
// of 272 (0x110) gives 10 01 00 00.
inline void w16(Bytes& b, uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
inline void w32(Bytes& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); }
inline uint16_t r16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// The top byte is widened before its shift, because a value of 0x80 or more moved up by 24 would
// not fit a signed int.
inline uint32_t r32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }
inline void wstr(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// The fields add up to 16 bytes on the wire. They are written one by one in head_bytes(), so
// padding in this struct does not matter.
struct Head {
    uint8_t flags = 0, family = 0;
    uint16_t ack = 0, type = 0, sub = 0;
    uint32_t size = 0, seq = 0;
};

inline Bytes head_bytes(const Head& h)
{
    Bytes b;
    b.push_back(h.flags); b.push_back(h.family);
    w16(b, h.ack); w16(b, h.type); w16(b, h.sub); w32(b, h.size); w32(b, h.seq);
    return b;
}
// Needs 16 readable bytes at p. The offsets mirror the order of writing in head_bytes(); change
// the two together.
inline Head parse_head(const uint8_t* p)
{
    Head h;
    h.flags = p[0]; h.family = p[1];
    h.ack = r16(p + 2); h.type = r16(p + 4); h.sub = r16(p + 6); h.size = r32(p + 8); h.seq = r32(p + 12);
    return h;
}
// The size is always taken from the payload; whatever the caller put in h.size is overwritten in
// this copy.
inline Bytes message(Head h, const Bytes& payload)
{
    h.size = uint32_t(payload.size());
    Bytes b = head_bytes(h);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// The 80-byte login record.
inline Bytes login_record(const std::string& user, const std::string& pass, uint32_t word, uint32_t flags)
{
    Bytes b(80, 0);
    // User and password each have 36 bytes. Copying at most 35 into the zeroed record leaves a
    // closing zero even when a longer name is cut.
    std::memcpy(b.data(), user.data(), std::min<size_t>(user.size(), 35));
    std::memcpy(b.data() + 36, pass.data(), std::min<size_t>(pass.size(), 35));
    for (int i = 0; i < 4; ++i) b[72 + i] = uint8_t(word >> (8 * i));
    for (int i = 0; i < 4; ++i) b[76 + i] = uint8_t(flags >> (8 * i));
    return b;
}
inline Bytes trailer()
{
    Bytes t;
    // The first word states the length of the whole block, itself included. These three fields
    // take 12 bytes and the resize fills the other 260 with zeros.
    w32(t, 272); wstr(t, "TEDD"); w32(t, 7);
    t.resize(272, 0);
    return t;
}

// Owns its socket and closes it in the destructor, so hand it on by reference: a copy would close
// the same descriptor again.
class Client {
public:
    explicit Client(uint16_t port, int timeout_ms = 10000)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
        timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
            throw std::runtime_error("connect failed");
    }
    ~Client() { ::close(fd_); }
    // A partial send throws as well. MSG_NOSIGNAL turns a write to a closed connection into an
    // error instead of a signal that would end the test program.
    void send(const Bytes& b) { ASSERT_SEND(::send(fd_, b.data(), b.size(), MSG_NOSIGNAL) == ssize_t(b.size())); }
    bool read(Bytes& out, size_t n)
    {
        out.assign(n, 0);
        size_t got = 0;
        // TCP may hand over fewer bytes than asked for, hence the loop. A close, an error and a
        // timeout all return false, and bytes already taken are not put back for a later read.
        while (got < n) {
            ssize_t r = ::recv(fd_, out.data() + got, n - got, 0);
            if (r <= 0)
                return false;
            got += size_t(r);
        }
        return true;
    }
    // One plain private-protocol message.
    bool read_msg(Head& h, Bytes& payload)
    {
        Bytes hb;
        if (!read(hb, 16))
            return false;
        h = parse_head(hb.data());
        // The size is checked before read() allocates that much.
        return h.size <= 16777216 && read(payload, h.size);
    }
    bool closed_by_peer()
    {
        uint8_t c;
        // Zero is an orderly close; a timeout gives -1 and so false. A waiting byte is consumed,
        // so use this as the last step on a connection.
        return ::recv(fd_, &c, 1, 0) == 0;
    }
    std::string read_all()
    {
        std::string s;
        char buf[4096];
        ssize_t r;
        // Stops at a close, an error or a timeout alike and returns what came until then.
        while ((r = ::recv(fd_, buf, sizeof buf, 0)) > 0)
            s.append(buf, size_t(r));
        return s;
    }
    void set_timeout(int ms)
    {
        timeval tv{ms / 1000, (ms % 1000) * 1000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }

private:
    static void ASSERT_SEND(bool ok) { if (!ok) throw std::runtime_error("send failed"); }
    int fd_ = -1;
};

inline std::string hex(const uint8_t* p, size_t n, bool upper)
{
    static const char* U = "0123456789ABCDEF";
    static const char* L = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += (upper ? U : L)[p[i] >> 4];
        s += (upper ? U : L)[p[i] & 15];
    }
    return s;
}
inline Bytes unhex(const std::string& s)
{
    Bytes b;
    // Written as i + 1 < size so that an empty string gives no bytes without underflow; an odd
    // last digit is dropped.
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        b.push_back(uint8_t(std::stoi(s.substr(i, 2), nullptr, 16)));
    return b;
}
inline std::string sha256_upper(const std::string& s)
{
    uint8_t d[32];
    SHA256(reinterpret_cast<const uint8_t*>(s.data()), s.size(), d);
    return hex(d, 32, true);
}
inline Bytes sha1(const Bytes& b)
{
    Bytes d(20);
    SHA1(b.data(), b.size(), d.data());
    return d;
}

inline std::string run(const std::string& cmd) { return zt_test::command_output(cmd); }

// The independent SRP-6 formulas (stdlib-only Python).
inline Json::Value python_srp(const std::string& args)
{
    std::string script = zt_test::source_dir() + "/tests/tools/devsim/srp_check.py";
    // The script path is quoted but args goes in as it is, so one string can carry several
    // arguments and the caller quotes them where needed.
    std::string out = run("/usr/bin/python3 " + zt_test::shell_quote(script) + " " + args);
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errs;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    r->parse(out.data(), out.data() + out.size(), &v, &errs);
    return v;
}

// AES-128-OFB through the openssl command-line tool.
inline Bytes openssl_ofb(const Bytes& key, const Bytes& iv, const Bytes& data)
{
    std::string dir = zt_test::binary_dir();
    // The process id keeps test programs running at the same time from overwriting each other's
    // files.
    std::string in = dir + "/devsim_ofb_in." + std::to_string(::getpid());
    std::string out = dir + "/devsim_ofb_out." + std::to_string(::getpid());
    {
        // The inner block closes the stream, and so flushes it, before openssl opens the file.
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    // Key and IV must hold 16 bytes each, as hex() reads that many. OFB encrypts and decrypts with
    // the same operation, so this serves both ways.
    run("openssl enc -aes-128-ofb -nopad -K " + hex(key.data(), 16, false) + " -iv " + hex(iv.data(), 16, false) +
        " -in " + zt_test::shell_quote(in) + " -out " + zt_test::shell_quote(out));
    std::ifstream f(out, std::ios::binary);
    Bytes r((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::remove(in.c_str());
    std::remove(out.c_str());
    return r;
}

// AES-256-GCM: ciphertext | IV | tag, with the AAD ranges in order.
inline Bytes gcm_seal(const Bytes& key, const Bytes& plain, const std::vector<Bytes>& aad)
{
    // A new IV for each call: using one twice under the same key breaks GCM. It travels with the
    // output, so gcm_open() needs only the key and the associated data.
    uint8_t iv[12];
    RAND_bytes(iv, 12);
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr, key.data(), iv);
    int len;
    // A null output marks the bytes as associated data. The ranges are authenticated as one run,
    // so their order counts; all must go in before the plaintext.
    for (const Bytes& a : aad)
        EVP_EncryptUpdate(c, nullptr, &len, a.data(), int(a.size()));
    // For 100 plain bytes the result has 128: ciphertext from 0, IV from 100, tag from 112.
    Bytes out(plain.size() + 28);
    EVP_EncryptUpdate(c, out.data(), &len, plain.data(), int(plain.size()));
    EVP_EncryptFinal_ex(c, out.data() + len, &len);
    std::memcpy(out.data() + plain.size(), iv, 12);
    // The tag exists only after the final call, so this cannot move up.
    EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, 16, out.data() + plain.size() + 12);
    EVP_CIPHER_CTX_free(c);
    return out;
}
inline bool gcm_open(const Bytes& key, const uint8_t* in, size_t n, const std::vector<Bytes>& aad, Bytes& plain)
{
    // Exactly 28 bytes would be an empty plaintext, and that is refused too.
    if (n <= 28)
        return false;
    size_t m = n - 28;
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(c, EVP_aes_256_gcm(), nullptr, key.data(), in + m);
    int len;
    for (const Bytes& a : aad)
        EVP_DecryptUpdate(c, nullptr, &len, a.data(), int(a.size()));
    plain.assign(m, 0);
    EVP_DecryptUpdate(c, plain.data(), &len, in, int(m));
    // The expected tag has to be set before the final call, which compares it. The cast only meets
    // the function's signature; the tag is read, not written.
    EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_TAG, 16, const_cast<uint8_t*>(in + m + 12));
    // Only this call verifies the data. On false, plain already holds decrypted but unverified
    // bytes and must not be used.
    bool ok = EVP_DecryptFinal_ex(c, plain.data() + len, &len) == 1;
    EVP_CIPHER_CTX_free(c);
    return ok;
}

inline std::string json_compact(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    // An empty indentation puts the whole document on one line.
    b["indentation"] = "";
    return Json::writeString(b, v);
}
inline bool json_from(const uint8_t* p, size_t n, Json::Value& v)
{
    Json::CharReaderBuilder b;
    std::string errs;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    // Parses exactly n bytes, so the text needs no closing zero and may sit in the middle of a
    // larger buffer.
    return r->parse(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(p + n), &v, &errs);
}

} // namespace rawtest
