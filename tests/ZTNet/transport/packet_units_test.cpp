// Buffer, AES-GCM and session JSON rules on their own.
#include <gtest/gtest.h>

#include "HttpAPI/Net/src/buffer.h"
#include "HttpAPI/Net/src/message_head.h"
#include "HttpAPI/Net/src/stream_client.h"
#include "crypto/zt_crypto.h"
#include "fake_device.h"
#include "util/json.h"

#include <json/json.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

TEST(Buffer, ReserveClassesMoveToFrontAndGrow)
{
    zt::buffer b;
    ASSERT_EQ(b.reserve(100), 0);
    EXPECT_EQ(b.capacity(), 128u);
    ASSERT_EQ(b.append(std::string(120, 'a').data(), 120), 0);
    b.update_read_index(100);
    char* block = b.data();
    ASSERT_EQ(b.reserve(100), 0); // 8 free + 100 consumed: moved to the front
    EXPECT_EQ(b.data(), block);
    EXPECT_EQ(b.read_index(), 0u);
    EXPECT_EQ(b.readable(), 20u);
    ASSERT_EQ(b.reserve(1000), 0);
    EXPECT_EQ(b.capacity(), 1024u + 0u * 0); // smallest class not below 1020
    EXPECT_EQ(std::string(b.read_ptr(), 20), std::string(20, 'a'));
    b.update_read_index(20);
    EXPECT_EQ(b.write_index(), 0u);

    EXPECT_EQ(zt::buffer::size_class(1025), 2048u);
    EXPECT_EQ(zt::buffer::size_class(1024 * 1024 + 1), 1024u * 1024 + 1);
    EXPECT_EQ(zt::buffer::alloc(0), nullptr);
    EXPECT_EQ(zt::buffer::alloc(0x40000000), nullptr);
    zt::buffer big;
    EXPECT_EQ(big.reserve(0x40000000), -10);
    EXPECT_EQ(big.data(), nullptr);
    EXPECT_EQ(big.append(nullptr, 5), 0);
}

namespace {
// Pages of address space the process has mapped.
long mapped_pages()
{
    long pages = -1;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = -1;
        std::fclose(f);
    }
    return pages;
}
} // namespace

// Blocks above the largest class are mapped on huge-page boundaries: every
// byte of the capacity is usable, growing copies the unread bytes, blocks
// side by side keep their own bytes, and freeing gives the whole mapping
// back (a trimmed or rounded part left behind would add up per packet).
TEST(Buffer, LargeBlocksWholeSeparateAndGivenBack)
{
    const std::size_t MiB = 1024 * 1024;
    const std::size_t sizes[] = {MiB + 1, 2 * MiB - 1, 2 * MiB, 2 * MiB + 1, 5 * MiB + 3};
    for (std::size_t n : sizes) {
        SCOPED_TRACE(n);
        zt::buffer a, b;
        ASSERT_EQ(a.reserve(n), 0);
        ASSERT_EQ(b.reserve(n), 0);
        EXPECT_EQ(a.capacity(), n);
        std::memset(a.data(), 'a', a.capacity());
        std::memset(b.data(), 'b', b.capacity());
        a.update_write_index(a.capacity());
        a.update_read_index(7);
        ASSERT_EQ(a.reserve(n), 0); // grows: the unread bytes move to a new block
        EXPECT_EQ(a.readable(), n - 7);
        EXPECT_EQ(std::count(a.read_ptr(), a.read_ptr() + a.readable(), 'a'), static_cast<long>(n - 7));
        EXPECT_EQ(std::count(b.data(), b.data() + b.capacity(), 'b'), static_cast<long>(n));
    }
    const long before = mapped_pages();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 64; ++i) {
        zt::buffer c;
        ASSERT_EQ(c.reserve(5 * MiB + 3), 0);
        c.data()[c.capacity() - 1] = 'c';
    }
    // 64 leaks of even one huge page would be 128 MiB.
    EXPECT_LT((mapped_pages() - before) * getpagesize(), 32L * 1024 * 1024);
}

TEST(AesGcm, RoundTripInPlaceAndRefusals)
{
    const std::string key = fake::key_bytes("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const std::string aad_text = "{\"msg_type\":8}";
    zt_aad_piece aad[] = {{nullptr, 0}, {aad_text.data(), aad_text.size()}};
    std::string buf = "plain text of the body";
    const size_t n = buf.size();
    buf.resize(n + 28);
    auto* p = reinterpret_cast<unsigned char*>(&buf[0]);
    ASSERT_EQ(zt_aes256gcm_encrypt(k, 32, p, n, p, buf.size(), aad, 2), n + 28);
    // The fake device's own OpenSSL code reads it.
    EXPECT_EQ(fake::open(key, buf, aad_text), "plain text of the body");
    std::string copy = buf;
    ASSERT_EQ(zt_aes256gcm_decrypt(k, 32, p, buf.size(), p, n, aad, 2), n);
    EXPECT_EQ(buf.substr(0, n), "plain text of the body");

    auto* c = reinterpret_cast<unsigned char*>(&copy[0]);
    EXPECT_EQ(zt_aes256gcm_decrypt(k, 31, c, copy.size(), c, n, aad, 2), 0u);
    EXPECT_EQ(zt_aes256gcm_decrypt(k, 32, c, copy.size(), c, n, nullptr, 0), 0u); // aad missing
    EXPECT_EQ(zt_aes256gcm_decrypt(k, 32, c, 28, c, 28, aad, 2), 0u);
    EXPECT_EQ(zt_aes256gcm_decrypt(k, 32, c, copy.size(), c, n - 1, aad, 2), 0u);
    copy[n + 20] ^= 1;
    EXPECT_EQ(zt_aes256gcm_decrypt(k, 32, c, copy.size(), c, n, aad, 2), 0u);
    EXPECT_EQ(zt_aes256gcm_encrypt(k, 32, p, n, p, n + 27, aad, 2), 0u);
    EXPECT_EQ(zt_aes256gcm_encrypt(k, 32, p, 0, p, 100, aad, 2), 0u);
}

// Sessions with different keys share an io thread: blocks of two keys
// taken in turn, a failed tag between them, each still opens with its own.
TEST(AesGcm, KeysInTurnOnOneThread)
{
    const std::string ka = fake::key_bytes(std::string(64, 'a'));
    const std::string kb = fake::key_bytes(std::string(63, 'a') + "b");
    const std::string aad_text = "{\"msg_type\":8}";
    zt_aad_piece aad{aad_text.data(), aad_text.size()};
    auto u = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
    for (int round = 0; round < 3; ++round) {
        for (const std::string* key : {&ka, &kb}) {
            std::string plain = "round " + std::to_string(round) + " key " + (key == &ka ? "a" : "b");
            std::string block(plain.size() + 28, '\0');
            auto* b = reinterpret_cast<unsigned char*>(&block[0]);
            ASSERT_EQ(zt_aes256gcm_encrypt(u(*key), 32, u(plain), plain.size(), b, block.size(), &aad, 1),
                      block.size());
            EXPECT_EQ(fake::open(*key, block, aad_text), plain);
            const std::string& other = key == &ka ? kb : ka;
            std::string copy = block;
            auto* c = reinterpret_cast<unsigned char*>(&copy[0]);
            EXPECT_EQ(zt_aes256gcm_decrypt(u(other), 32, c, copy.size(), c, plain.size(), &aad, 1), 0u);
            copy = block;
            EXPECT_EQ(zt_aes256gcm_decrypt(u(*key), 32, c, copy.size(), c, plain.size(), &aad, 1), plain.size());
            EXPECT_EQ(copy.substr(0, plain.size()), plain);
            copy = block;
            copy.back() ^= 1;
            EXPECT_EQ(zt_aes256gcm_decrypt(u(*key), 32, c, copy.size(), c, plain.size(), &aad, 1), 0u);
            copy = block;
            EXPECT_EQ(zt_aes256gcm_decrypt(u(*key), 32, c, copy.size(), c, plain.size(), &aad, 1), plain.size());
            EXPECT_EQ(copy.substr(0, plain.size()), plain);
        }
    }
}

namespace {
Json::Value parse(const char* text)
{
    Json::Value v;
    EXPECT_TRUE(ztnet::json_parse(text, v)) << text;
    return v;
}
} // namespace

TEST(SessionJson, KeyDigitsVersionAndRefusals)
{
    zt::zt_live_client_wrapper w;
    ASSERT_EQ(zt::apply_session_json(w, parse("{\"key\":\"0aBcDeF\",\"version\":\"v1\"}"), true), 0);
    // Upper and lower case decode alike; the odd last digit is ignored.
    EXPECT_EQ(w.params.session_key, (std::vector<unsigned char>{0x0a, 0xbc, 0xde}));
    EXPECT_EQ(w.params.version_v1, 1u);
    ASSERT_EQ(zt::apply_session_json(w, parse("{\"session_index\":3}"), true), 0);
    EXPECT_EQ(w.params.version_v1, 1u); // absent: unchanged
    ASSERT_EQ(zt::apply_session_json(w, parse("{\"version\":\"v0\"}"), true), 0);
    EXPECT_EQ(w.params.version_v1, 0u); // encryption back on

    struct Bad {
        const char* json;
    } bad[] = {{"{\"key\":\"00112g\"}"}, {"{\"key\":\"00 11\"}"}, {"{\"key\":12}"},
               {"{\"media port\":\"80\"}"}, {"{\"channel\":\"one\"}"}, {"{\"ip\":[]}"}};
    for (const Bad& b : bad) {
        EXPECT_EQ(zt::apply_session_json(w, parse(b.json), true), -3) << b.json;
        EXPECT_EQ(w.params.session_key.size(), 3u) << b.json;
    }
    ASSERT_EQ(zt::apply_session_json(w, parse("{\"ip\":\"10.0.0.9\",\"dbg_msg\":\"tag\",\"channel\":5}"), false), 0);
    EXPECT_EQ(w.params.ip, "10.0.0.9");
    EXPECT_EQ(w.params.log_tag, "tag");
    EXPECT_EQ(w.params.channel, -1);
}

// Every key of the session JSON with a value of the wrong type or out of
// range: refused as a whole before anything changes, never an exception.
TEST(SessionJson, WrongTypesAndRangesRefusedWithoutChange)
{
    const char* keys_text[] = {"ip", "dbg_msg", "id", "key", "version"};
    const char* keys_int[] = {"media port", "channel", "session_index"};
    const std::vector<std::string> not_text = {"5", "-1", "true", "null", "[]", "{}", "1.5"};
    const std::vector<std::string> not_int = {"\"80\"", "true", "null", "[]", "{}", "1.5", "-1",
                                              "4294967296", "18446744073709551615", "-9223372036854775808", "1e300"};
    std::vector<std::string> rows;
    for (const char* k : keys_text)
        for (const auto& v : not_text)
            rows.push_back(std::string("{\"") + k + "\":" + v + "}");
    for (const char* k : keys_int)
        for (const auto& v : not_int)
            rows.push_back(std::string("{\"") + k + "\":" + v + "}");
    for (const auto& v : {"\"yes\"", "null", "[]", "{}"})
        rows.push_back(std::string("{\"login_type_zt_p2p\":") + v + "}");
    // Past the largest port, and a channel past a signed 32-bit value.
    rows.push_back("{\"media port\":65536}");
    rows.push_back("{\"channel\":2147483648}");
    rows.push_back("{\"session_index\":4294967296}");
    // One bad value spoils the good ones beside it.
    rows.push_back("{\"ip\":\"10.9.9.9\",\"key\":\"aabb\",\"channel\":-1}");

    for (const auto& row : rows) {
        SCOPED_TRACE(row);
        zt::zt_live_client_wrapper w;
        ASSERT_EQ(zt::apply_session_json(w, parse("{\"ip\":\"10.0.0.1\",\"key\":\"0102\",\"media port\":80,"
                                                  "\"channel\":2,\"session_index\":4,\"id\":\"k\"}"),
                                         true),
                  0);
        int r = 0;
        EXPECT_NO_THROW(r = zt::apply_session_json(w, parse(row.c_str()), true));
        EXPECT_EQ(r, -3);
        EXPECT_EQ(w.params.ip, "10.0.0.1");
        EXPECT_EQ(w.params.session_key, (std::vector<unsigned char>{1, 2}));
        EXPECT_EQ(w.params.media_port, 80);
        EXPECT_EQ(w.params.channel, 2);
        EXPECT_EQ(w.params.session_index, 4u);
        EXPECT_EQ(w.params.id, "k");
        EXPECT_FALSE(w.params.relay);
        EXPECT_EQ(w.params.version_v1, 0u);
    }
    // The edges that are right.
    zt::zt_live_client_wrapper w;
    EXPECT_EQ(zt::apply_session_json(w, parse("{\"media port\":65535,\"channel\":2147483647,"
                                              "\"session_index\":4294967295,\"login_type_zt_p2p\":1}"),
                                     true),
              0);
    EXPECT_EQ(w.params.media_port, 65535);
    EXPECT_EQ(w.params.channel, 2147483647);
    EXPECT_EQ(w.params.session_index, 4294967295u);
    EXPECT_TRUE(w.params.relay);
}

TEST(NetError, Texts)
{
    EXPECT_STREQ(zt::net_error_text(0), "success");
    EXPECT_STREQ(zt::net_error_text(-4), "decript_error");
    EXPECT_STREQ(zt::net_error_text(-11), "head_size_too_big");
    EXPECT_STREQ(zt::net_error_text(-16), "need openssl");
    EXPECT_STREQ(zt::net_error_text(-17), "unknown");
}
