// The snapshot client's authentication helpers against the published
// vectors (RFC 1321, RFC 4648, RFC 2069, RFC 2617, RFC 7616), the challenge
// parser and the per-host nonce cache.
#include "http/http_auth.h"

#include <gtest/gtest.h>

#include <regex>

TEST(AuthVectors, Md5AndBase64)
{
    struct {
        std::string in, md5;
    } md5s[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& v : md5s) {
        EXPECT_EQ(md5(v.in), v.md5) << v.in;
        // Fed in uneven pieces across block boundaries: the same digest.
        MD5 m;
        EXPECT_EQ(m.hexdigest(), "") << "no digest before finalize";
        for (std::size_t i = 0; i < v.in.size(); i += 7)
            m.update(v.in.data() + i, static_cast<unsigned>(std::min<std::size_t>(7, v.in.size() - i)));
        m.finalize();
        m.finalize(); // a second one changes nothing
        EXPECT_EQ(m.hexdigest(), v.md5);
    }
    struct {
        std::string in, b64;
    } b64s[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& v : b64s) {
        std::vector<unsigned char> out(4 * ((v.in.size() + 2) / 3) + 1, 0xEE);
        CZTBase64::base64_bits_to_64(out.data(), reinterpret_cast<const unsigned char*>(v.in.data()),
                                     static_cast<int>(v.in.size()));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data())), v.b64);
        EXPECT_EQ(out.back(), 0);
        char back[16] = {0};
        EXPECT_EQ(CZTBase64::base64_64_to_bits(back, v.b64.c_str()), static_cast<int>(v.in.size())) << v.b64;
        EXPECT_EQ(std::string(back, v.in.size()), v.in);
    }
    char back[16] = {0};
    EXPECT_EQ(CZTBase64::base64_64_to_bits(back, "+ Zm9v"), 3);
    EXPECT_EQ(std::string(back, 3), "foo");
    EXPECT_EQ(CZTBase64::base64_64_to_bits(back, "\r\nZm9v"), 0);
    EXPECT_EQ(CZTBase64::base64_64_to_bits(back, "Zm*v"), -1);
}

TEST(AuthVectors, DigestResponsesOfTheRfcs)
{
    // RFC 2617 section 3.5 (qop=auth).
    DetailsMap d = {{"username", "Mufasa"},   {"pwd", "Circle Of Life"},     {"realm", "testrealm@host.com"},
                    {"nonce", "dcd98b7102dd2f0e8b11d0f600bfb0c093"},        {"uri", "/dir/index.html"},
                    {"method", "GET"},        {"qop", "auth"},               {"nc", "00000001"},
                    {"cnonce", "0a4f113b"}};
    std::string a1, a2, response;
    Makeup_A1(a1, d);
    Makeup_A2(a2, d);
    EXPECT_EQ(a1, "Mufasa:testrealm@host.com:Circle Of Life");
    EXPECT_EQ(a2, "GET:/dir/index.html");
    Makeup_MD5Response(a1, a2, response, d);
    EXPECT_EQ(response, "6629fae49393a05397450978507c4ef1");

    // RFC 7616 section 3.9.1 (MD5).
    DetailsMap e = {{"username", "Mufasa"},
                    {"pwd", "Circle of Life"},
                    {"realm", "http-auth@example.org"},
                    {"nonce", "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v"},
                    {"uri", "/dir/index.html"},
                    {"method", "GET"},
                    {"qop", "auth"},
                    {"nc", "00000001"},
                    {"cnonce", "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ"}};
    Makeup_A1(a1, e);
    Makeup_A2(a2, e);
    Makeup_MD5Response(a1, a2, response, e);
    EXPECT_EQ(response, "8ca523f5e9506fed4657c9700eebdbec");

    // RFC 2069: a challenge without qop gets the response without a count,
    // and its opaque value back.
    std::string auth;
    DetailsMap m;
    ASSERT_EQ(challenge2auth(R"(Digest realm="testrealm@host.com", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", )"
                             R"(opaque="5ccc069c403ebaf9f0171e9517f40e41")",
                             "Mufasa", "CircleOfLife", "host", "/dir/index.html", "GET", auth, m),
              1);
    EXPECT_EQ(auth, R"(Digest username="Mufasa",realm="testrealm@host.com",nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093",)"
                    R"(uri="/dir/index.html",opaque="5ccc069c403ebaf9f0171e9517f40e41",)"
                    R"(response="1949323746fe6a43ef61f9606e7febea")");
}

TEST(AuthVectors, ChallengeAnswers)
{
    std::string auth;
    DetailsMap m;
    ASSERT_EQ(challenge2auth(R"(Digest realm="cam", nonce="n0nce", qop="auth,auth-int")", "admin", "123456", "h",
                             "/snap.jpg", "GET", auth, m),
              1);
    std::smatch g;
    ASSERT_TRUE(std::regex_match(auth, g,
                                 std::regex(R"re(Digest username="admin",realm="cam",nonce="n0nce",uri="/snap\.jpg",)re"
                                            R"re(qop=auth,cnonce="([0-9a-f-]{36})",nc=00000001,response="([0-9a-f]{32})")re")))
        << auth;
    std::string cnonce = g[1];
    EXPECT_EQ(cnonce[14], '4') << "a version 4 UUID";
    std::string ha1 = md5("admin:cam:123456"), ha2 = md5("GET:/snap.jpg");
    EXPECT_EQ(g[2].str(), md5(ha1 + ":n0nce:00000001:" + cnonce + ":auth:" + ha2));
    EXPECT_EQ(m["cnonce"], cnonce);

    // A map that already counts its nonce sends that count.
    DetailsMap counted = {{"nc", "00000007"}};
    auth.clear();
    ASSERT_EQ(challenge2auth(R"(Digest realm="cam", nonce="n0nce", qop="auth")", "admin", "123456", "h", "/s",
                             "GET", auth, counted),
              1);
    EXPECT_NE(auth.find(",nc=00000007,"), std::string::npos) << auth;

    // Refusals.
    auth.clear();
    DetailsMap none;
    EXPECT_EQ(challenge2auth(R"(Basic realm="cam")", "a", "b", "h", "/", "GET", auth, none), 0);
    EXPECT_EQ(challenge2auth(R"(Digest realm==cam)", "a", "b", "h", "/", "GET", auth, none), 0);
    clear_nonce_cache();
    EXPECT_EQ(challenge2auth("", "a", "b", "unknown-host", "/", "GET", auth, none), 0);
    EXPECT_TRUE(auth.empty());
}

TEST(AuthVectors, ParseDetails)
{
    struct Case {
        const char* text;
        bool ok;
        DetailsMap want;
    } cases[] = {
        {R"(a=1, b="x\"y")", true, {{"a", "1"}, {"b", "x\"y"}}},
        {"a=1, a=2", true, {{"a", "1"}}},
        {"a==1", false, {}},
        {"", true, {}},
        {"a=1,", false, {{"a", "1"}}},
        {"a=1,  ", false, {{"a", "1"}}},
        {"a", false, {}},
        {"a b=1", false, {}},
        {"x(y)=1", false, {}},
        {R"(  realm = "r" , qop=auth)", true, {{"realm", "r"}, {"qop", "auth"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DetailsMap d;
        EXPECT_EQ(parseDetails(c.text, d), c.ok);
        if (c.ok) {
            EXPECT_EQ(d, c.want);
        }
    }
    // What is in the map already wins.
    DetailsMap d = {{"nonce", "mine"}};
    EXPECT_TRUE(parseDetails(R"(nonce="theirs", realm="r")", d));
    EXPECT_EQ(d["nonce"], "mine");
}

TEST(AuthVectors, NonceCacheFromAuthenticationInfo)
{
    clear_nonce_cache();
    DetailsMap req = {{"username", "admin"}, {"pwd", "123456"}, {"realm", "cam"},     {"nonce", "n1"},
                      {"uri", "/snap.jpg"},  {"method", "GET"}, {"qop", "auth"},      {"nc", "00000005"},
                      {"cnonce", "c1"}};
    std::string a1, response;
    Makeup_A1(a1, req);
    Makeup_MD5Response(a1, ":/snap.jpg", response, req); // rspauth: no method in A2
    DetailsMap wrong = req;
    EXPECT_FALSE(Auth_Info(R"(Authentication-Info: rspauth="00000000000000000000000000000000")", "cam1", wrong));
    EXPECT_FALSE(Auth_Info("no colon here", "cam1", wrong));
    EXPECT_EQ(nonce_cache_size("cam1"), 0u);

    DetailsMap ok = req;
    ASSERT_TRUE(Auth_Info(("Authentication-Info: rspauth=\"" + response + "\", qop=auth").c_str(), "cam1", ok));
    EXPECT_EQ(ok["nc"], "00000006");
    EXPECT_EQ(ok.count("rspauth"), 0u);
    EXPECT_EQ(nonce_cache_size("cam1"), 1u);
    // The next request to that host answers without a new challenge, once.
    std::string auth;
    DetailsMap next;
    ASSERT_EQ(challenge2auth("", "admin", "123456", "cam1", "/snap2.jpg", "GET", auth, next), 1);
    EXPECT_NE(auth.find("nonce=\"n1\""), std::string::npos) << auth;
    EXPECT_NE(auth.find(",nc=00000006,"), std::string::npos) << auth;
    EXPECT_NE(auth.find("uri=\"/snap2.jpg\""), std::string::npos) << auth;
    EXPECT_EQ(nonce_cache_size("cam1"), 0u);
    EXPECT_EQ(challenge2auth("", "admin", "123456", "cam1", "/x", "GET", auth, next), 0);

    // The 32nd use of a nonce is its last: nothing is kept.
    DetailsMap last = req;
    last["nc"] = "00000020";
    Makeup_MD5Response(a1, ":/snap.jpg", response, last);
    ASSERT_TRUE(Auth_Info(("Authentication-Info: rspauth=\"" + response + "\"").c_str(), "cam2", last));
    EXPECT_EQ(nonce_cache_size("cam2"), 0u);
}
