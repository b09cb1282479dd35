// A small device for the transport tests: accepts stream-protocol
// connections on a free loopback port and runs a scripted exchange on
// each. Packets are built and taken apart here byte by byte, with OpenSSL
// directly, so a wrong byte on either side shows.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <json/json.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fake {

using bytes = std::string;

// Appends v low byte first, whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
// rd32 is the inverse.
inline void le32(bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Needs four readable bytes at p. The cast to unsigned char keeps bytes from 0x80 up from being
// sign-extended, and the top byte is widened before its shift for the same reason.
inline uint32_t rd32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24;
}

// Two hex digits make one byte: "0a1f" gives 0x0A 0x1F. The caller must pass 64 digits, as seal
// and open read 32 key bytes for AES-256.
inline bytes key_bytes(const std::string& hex)
{
    bytes k;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        k.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return k;
}

// cipher text || 12-byte IV || 16-byte tag
inline bytes seal(const bytes& key, const bytes& plain, const bytes& aad)
{
    // A fresh IV for each call, as GCM must not reuse one under the same key. Ten bytes of plain
    // text give 38 out: cipher text at 0, IV at 10, tag at 22.
    unsigned char iv[12];
    RAND_bytes(iv, 12);
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    bytes out(plain.size() + 28, '\0');
    int n = 0;
    EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()), iv);
    EVP_EncryptUpdate(c, nullptr, &n, reinterpret_cast<const unsigned char*>(aad.data()), int(aad.size()));
    EVP_EncryptUpdate(c, reinterpret_cast<unsigned char*>(&out[0]), &n,
                      reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size()));
    EVP_EncryptFinal_ex(c, reinterpret_cast<unsigned char*>(&out[n]), &n);
    std::memcpy(&out[plain.size()], iv, 12);
    EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, 16, &out[plain.size() + 12]);
    EVP_CIPHER_CTX_free(c);
    return out;
}

// Throws when the tag does not verify.
inline bytes open(const bytes& key, const bytes& block, const bytes& aad)
{
    // 28 bytes are IV and tag alone, so a block sealed from empty plain text is refused as well.
    if (block.size() <= 28)
        throw std::runtime_error("block too short");
    size_t n = block.size() - 28;
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    bytes out(n, '\0');
    int l = 0;
    EVP_DecryptInit_ex(c, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       reinterpret_cast<const unsigned char*>(block.data() + n));
    EVP_DecryptUpdate(c, nullptr, &l, reinterpret_cast<const unsigned char*>(aad.data()), int(aad.size()));
    EVP_DecryptUpdate(c, reinterpret_cast<unsigned char*>(&out[0]), &l,
                      reinterpret_cast<const unsigned char*>(block.data()), int(n));
    EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_TAG, 16, const_cast<char*>(block.data() + n + 12));
    // Here the tag set above is compared; until this returns 1 the bytes in out are unverified.
    // The context is freed before the throw, so that neither path leaks it.
    int ok = EVP_DecryptFinal_ex(c, reinterpret_cast<unsigned char*>(&out[0]) + l, &l);
    EVP_CIPHER_CTX_free(c);
    if (ok != 1)
        throw std::runtime_error("tag does not verify");
    return out;
}

inline Json::Value parse(const bytes& text)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string err;
    if (!r->parse(text.data(), text.data() + text.size(), &v, &err))
        throw std::runtime_error("bad json from client: " + text);
    return v;
}

// One media frame: the 40-byte head ("ZTFm", kind, codec, channel, flags,
// number, data size, time, pts, video head) and data.
inline bytes make_frame(char kind, int32_t number, uint64_t time_us, size_t data_len, unsigned seed)
{
    bytes f = "ZTFm";
    f.push_back(kind);
    f.push_back(1);
    f.push_back(0);
    f.push_back(0);
    le32(f, uint32_t(number));
    le32(f, uint32_t(data_len));
    le32(f, uint32_t(time_us));
    le32(f, uint32_t(time_us >> 32));
    le32(f, uint32_t(time_us));
    le32(f, uint32_t(time_us >> 32));
    // Two 16-bit values in one word: 1920 in the low half and 1080 in the high half, sent as 80 07
    // 38 04.
    le32(f, 1920 | 1080u << 16);
    le32(f, 25);
    // The i >> 8 term keeps the pattern from repeating every 256 bytes, so a misplaced block
    // shows: with seed 1, byte 0 is 7 and byte 256 is 8.
    for (size_t i = 0; i < data_len; ++i)
        f.push_back(static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF));
    return f;
}

// How the front of a media payload is encrypted.
enum class enc { full, partial, none };

struct packet {
    Json::Value head, body;
    bytes raw_head, raw_body;
};

// Device side of one client connection, with blocking calls. Reads throw once the client closes,
// which is how the endless loops below end. Key and clear flag stay fixed for the connection's
// lifetime.
class connection {
public:
    connection(boost::asio::ip::tcp::socket s, bytes key, bool clear)
        : sock_(std::move(s)), key_(std::move(key)), clear_(clear)
    {
    }

    bytes read_exact(size_t n)
    {
        bytes b(n, '\0');
        if (n)
            boost::asio::read(sock_, boost::asio::buffer(&b[0], n));
        return b;
    }
    void write(const bytes& b) { boost::asio::write(sock_, boost::asio::buffer(b)); }

    // The relay prefix: "ZTP2PMSG", length, NUL-terminated target name.
    std::string read_relay_prefix()
    {
        // Must run before read_packet when the client is relayed, as read_packet refuses anything
        // but "MPTg" at the front.
        bytes tag = read_exact(8);
        if (tag != "ZTP2PMSG")
            throw std::runtime_error("no relay prefix: " + tag);
        // The length counts the closing NUL: a 12-letter name arrives with 13, and n - 1 strips it
        // again.
        uint32_t n = rd32(read_exact(4).data());
        bytes name = read_exact(n);
        if (name.empty() || name.back() != '\0')
            throw std::runtime_error("relay name not terminated");
        return name.substr(0, n - 1);
    }

    packet read_packet()
    {
        bytes prefix = read_exact(16);
        if (prefix.compare(0, 4, "MPTg") != 0)
            throw std::runtime_error("bad magic from client");
        uint32_t h = rd32(&prefix[4]), b = rd32(&prefix[8]), t = rd32(&prefix[12]);
        // The total covers head and body without the 16-byte prefix. A client packet carries no
        // payload, so head 14 and body 60 must give 74.
        if (h + b != t)
            throw std::runtime_error("client packet with payload or bad total");
        packet p;
        p.raw_head = read_exact(h);
        p.raw_body = read_exact(b);
        p.head = parse(p.raw_head);
        p.body = parse(clear_ ? p.raw_body : open(key_, p.raw_body, p.raw_head));
        return p;
    }

    // A device message, built byte by byte.
    bytes build(const std::string& head, const std::string& body, const bytes& payload = bytes())
    {
        // Sealing takes head as additional data and adds 28 bytes; the length field counts the
        // sealed size. The payload is appended as it comes, so a caller seals it beforehand if
        // needed.
        bytes b = clear_ ? body : seal(key_, body, head);
        bytes out = "MPTg";
        le32(out, uint32_t(head.size()));
        le32(out, uint32_t(b.size()));
        le32(out, uint32_t(head.size() + b.size() + payload.size()));
        out += head;
        out += b;
        out += payload;
        return out;
    }
    void send(const std::string& head, const std::string& body, const bytes& payload = bytes())
    {
        write(build(head, body, payload));
    }

    bytes media_packet(const bytes& frame, enc mode, size_t partial_len = 100)
    {
        // Payload and body are sealed with this same head, byte for byte, as their additional
        // data. mode alone decides about the payload; the clear flag touches only the body.
        const std::string head = "{\"msg_type\":8}";
        bytes payload;
        size_t e = 0;
        if (mode == enc::full) {
            payload = seal(key_, frame, head);
            e = payload.size();
        } else if (mode == enc::partial) {
            // Encrypt the front only, never all of it.
            if (partial_len >= frame.size())
                partial_len = frame.size() / 2 + 1;
            // A 63-byte frame with partial_len 100 is cut to 63 / 2 + 1 = 32: 32 bytes are sealed
            // to 60, then 31 follow in clear. encrypt_length is 60, as it counts IV and tag.
            payload = seal(key_, frame.substr(0, partial_len), head) + frame.substr(partial_len);
            e = partial_len + 28;
        } else {
            payload = frame;
        }
        return build(head, "{\"encrypt_length\":" + std::to_string(e) + "}", payload);
    }

    // Hello and open with their replies; returns the hello.
    packet handshake(int open_result = 200)
    {
        // The open request is kept in open_request for the script to inspect after the return. A
        // result other than 200 is sent in the same way and closes nothing here.
        packet hello = read_packet();
        send("{\"msg_type\":10}", "{\"check_id\":\"chk-1\",\"session_id\":\"sess-1\"}");
        open_request = read_packet();
        send("{\"msg_type\":1}", "{\"result\":" + std::to_string(open_result) + "}");
        return hello;
    }

    // Answers heartbeats until the client closes.
    void answer_heartbeats()
    {
        try {
            for (;;) {
                packet p = read_packet();
                if (p.head["msg_type"].asInt() == 9)
                    send("{\"msg_type\":9}", "{\"result\":200}");
            }
        } catch (...) {
        }
    }
    // Reads until the client closes, answering nothing.
    void drain()
    {
        try {
            char b[4096];
            for (;;)
                sock_.read_some(boost::asio::buffer(b));
        } catch (...) {
        }
    }

    boost::asio::ip::tcp::socket& socket() { return sock_; }
    packet open_request;

private:
    boost::asio::ip::tcp::socket sock_;
    bytes key_;
    bool clear_;
};

// Accepts connections; runs script(connection, index) on a thread each.
class device {
public:
    using script = std::function<void(connection&, int index)>;

    // The thread starts in the body, not in the initialiser list, because members declared after
    // it, such as the mutex, must exist before accept_loop uses them. Port 0 lets the system pick
    // a free port.
    device(const std::string& key_hex, bool clear, script s)
        : key_(key_bytes(key_hex)), clear_(clear), script_(std::move(s)),
          acceptor_(io_, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0))
    {
        accept_thread_ = std::thread([this] { accept_loop(); });
    }
    ~device()
    {
        // Order matters. The flag goes first, so that errors caused by the shutdown are not
        // recorded. The accept thread is joined before threads_ is read, since it alone adds to
        // it. Shutting down the sockets wakes scripts blocked in a read, and the joins run without
        // m_, which a failing script may still need. A script waiting on something else has to end
        // by itself.
        stopping_ = true;
        ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        boost::system::error_code ec;
        acceptor_.close(ec);
        accept_thread_.join();
        {
            std::lock_guard<std::mutex> l(m_);
            for (auto& c : conns_)
                ::shutdown(c->socket().native_handle(), SHUT_RDWR);
        }
        for (auto& t : threads_)
            t.join();
    }

    int port() const { return acceptor_.local_endpoint().port(); }

    // Wall-clock times of the accepted connections.
    std::vector<std::chrono::steady_clock::time_point> accepted()
    {
        std::lock_guard<std::mutex> l(m_);
        return accepted_;
    }
    bool wait_connections(size_t n, std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> l(m_);
        return cv_.wait_for(l, limit, [&] { return accepted_.size() >= n; });
    }
    // Failures inside the scripts (assertions on what the client sent).
    std::vector<std::string> errors()
    {
        std::lock_guard<std::mutex> l(m_);
        return errors_;
    }
    // Key of the device side, for scripts that switch sessions.
    void set_session(const std::string& key_hex, bool clear)
    {
        // Affects connections accepted from now on; open ones keep the key they were built with.
        std::lock_guard<std::mutex> l(m_);
        key_ = key_bytes(key_hex);
        clear_ = clear;
    }

private:
    void accept_loop()
    {
        for (int index = 0;; ++index) {
            boost::asio::ip::tcp::socket s(io_);
            boost::system::error_code ec;
            acceptor_.accept(s, ec);
            if (ec || stopping_)
                return;
            std::shared_ptr<connection> c;
            {
                std::lock_guard<std::mutex> l(m_);
                c = std::make_shared<connection>(std::move(s), key_, clear_);
                // Holding the connection here keeps its socket open after its script returns,
                // until the device is destroyed. A script that wants the client to see a close
                // must close or shut down socket() itself.
                conns_.push_back(c);
                accepted_.push_back(std::chrono::steady_clock::now());
            }
            cv_.notify_all();
            threads_.emplace_back([this, c, index] {
                try {
                    script_(*c, index);
                } catch (const std::exception& e) {
                    if (!stopping_) {
                        std::lock_guard<std::mutex> l(m_);
                        errors_.push_back(std::string("conn ") + std::to_string(index) + ": " + e.what());
                    }
                }
            });
        }
    }

    bytes key_;
    bool clear_;
    script script_;
    // Declared before the acceptor and the connections, so it is destroyed after them; their
    // sockets need it.
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::thread accept_thread_;
    std::vector<std::thread> threads_;
    std::vector<std::shared_ptr<connection>> conns_;
    std::vector<std::chrono::steady_clock::time_point> accepted_;
    std::vector<std::string> errors_;
    // Guards key_, clear_, conns_, accepted_ and errors_. threads_ is left out: only the accept
    // thread touches it until the destructor has joined that thread.
    std::mutex m_;
    std::condition_variable cv_;
    std::atomic<bool> stopping_{false};
};

} // namespace fake
