// Answers to 401 challenges: fixed vectors from the RFCs, curl as an outside
// oracle for the same challenge, cnonce and nc, and the parser's edge cases.
#include "HttpAPI/zt_http_client/http_auth.h"
#include "zt_net_log.h"
#include "http_test_util.h"
#include "util/net_log.h"
#include "zt_test_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <map>
#include <set>

using namespace zt;
using namespace zt_http_test;

namespace {

// Splits a Digest header value into its parameters (values unquoted).
std::map<std::string, std::string> fields(const std::string& header)
{
    http_auth::param_table t;
    // The parser takes the text after the scheme name, so this works on an answer as well as on a
    // challenge, and a field of one can be compared with the same field of the other.
    size_t at = header.find("Digest");
    EXPECT_NE(at, std::string::npos) << header;
    EXPECT_TRUE(http_auth::parse_auth_params(header.substr(at + 6), t)) << header;
    // Callers index this map with [], which yields an empty string for a parameter that was not
    // there.
    return {t.begin(), t.end()};
}

// Takes the cnonce from the caller, unlike make_authorization, which draws a fresh one. Only with
// a known cnonce can the response be compared with a fixed vector or with curl's.
std::string digest(const std::string& user, const std::string& pw, const std::string& challenge,
                   const std::string& method, const std::string& uri, const std::string& cnonce)
{
    http_auth::param_table t{{"username", user}, {"pwd", pw}, {"uri", uri}, {"method", method}};
    std::string out;
    EXPECT_TRUE(http_auth::digest_authorization(t, challenge, out, cnonce)) << challenge;
    return out;
}

} // namespace

TEST(HttpAuth, BasicForEmptyOrBasicChallenge)
{
    // A scheme that is neither Basic nor Digest, as in the last row, is also answered with Basic.
    for (const char* challenge : {"", "Basic realm=\"cam\"", "Negotiate"}) {
        std::string out;
        EXPECT_TRUE(make_authorization("user", "pass", challenge, "POST", "/API/x", out));
        // Basic is the base64 text of user:password and depends on nothing in the challenge, so
        // one value fits every row.
        EXPECT_EQ(out, "Basic dXNlcjpwYXNz") << challenge;
    }
}

TEST(HttpAuth, RfcVectors)
{
    // RFC 2617 section 3.5 and RFC 7616 section 3.9.1.
    struct {
        const char* user;
        // The RFCs spell this password differently, "Of" in the first and "of" in the other.
        // Making them alike would break a hash.
        const char* pw;
        std::string challenge;
        const char* cnonce;
        // 32 hex digits for MD5, 64 for SHA-256.
        const char* response;
    } cases[] = {
        {"Mufasa", "Circle Of Life",
         "Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
         "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"",
         "0a4f113b", "6629fae49393a05397450978507c4ef1"},
        {"Mufasa", "Circle of Life",
         "Digest realm=\"http-auth@example.org\", qop=\"auth, auth-int\", algorithm=SHA-256, "
         "nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\"",
         "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ", "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"},
        {"Mufasa", "Circle of Life",
         "Digest realm=\"http-auth@example.org\", qop=\"auth, auth-int\", algorithm=MD5, "
         "nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\"",
         "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ", "8ca523f5e9506fed4657c9700eebdbec"},
    };
    for (auto& c : cases) {
        std::string h = digest(c.user, c.pw, c.challenge, "GET", "/dir/index.html", c.cnonce);
        auto f = fields(h);
        EXPECT_EQ(f["response"], c.response) << h;
        // A qop list is answered with the one option we compute.
        EXPECT_NE(h.find(",qop=\"auth\","), std::string::npos) << h;
        // The count is eight hex digits and starts at 1 for the first use of a nonce.
        EXPECT_EQ(f["nc"], "00000001");
        // The server's opaque must come back unchanged. Both sides go through the same parser, so
        // quoting does not matter here.
        EXPECT_EQ(f["opaque"], fields(c.challenge)["opaque"]) << h;
    }
}

TEST(HttpAuth, HeaderLayoutAndFreshCnonce)
{
    const std::string challenge = "Digest realm=\"cam\", nonce=\"n1\", qop=\"auth\"";
    std::string a, b;
    // Both calls get the same input, so a difference between a and b can only come from the
    // cnonce.
    ASSERT_TRUE(make_authorization("admin", "pw", challenge, "POST", "/API/Login", a));
    ASSERT_TRUE(make_authorization("admin", "pw", challenge, "POST", "/API/Login", b));
    auto fa = fields(a), fb = fields(b);
    // rfind with position 0 matches only at the start of the text, so this fixes the order of the
    // parameters too. It stops at the cnonce, whose value is random.
    EXPECT_EQ(a.rfind("Digest username=\"admin\",realm=\"cam\",nonce=\"n1\",uri=\"/API/Login\",qop=\"auth\",cnonce=\"", 0), 0u) << a;
    // The challenge named no algorithm, so the answer names none; the hash is then MD5, which
    // gives the 32 digits checked next.
    EXPECT_EQ(a.find("algorithm"), std::string::npos);
    EXPECT_EQ(fa["response"].size(), 32u);
    // A UUID as text: 32 hex digits and 4 hyphens.
    EXPECT_EQ(fa["cnonce"].size(), 36u);
    // The version digit opens the third group: 8 digits, a hyphen, 4 digits and a hyphen come
    // before it, which makes index 14.
    EXPECT_EQ(fa["cnonce"][14], '4'); // version-4 UUID
    EXPECT_NE(fa["cnonce"], fb["cnonce"]);
    // The second answer to nonce n1 still counts from 1: no count is carried from one call to the
    // next, and the fresh cnonce sets the answers apart.
    EXPECT_EQ(fb["nc"], "00000001");
}

// Each row: a challenge, whether an answer is built, pieces the answer must
// hold and must not hold, and the diagnostic line expected in the SDK log
// (nothing goes to the application's standard output).
TEST(HttpAuth, ChallengeTable)
{
    // Some rows differ in very little. A comma at the very end is accepted, a comma followed by a
    // space is not. What follows a semicolon does not reach the answer, so that row gets the form
    // without qop. An unquoted value runs up to the comma, which is why "SHA-256 " keeps its space
    // in the answer.
    struct row {
        std::string challenge;
        bool ok;
        // These are searched in the raw header text, so a piece may include the commas around it
        // to fix its place as well as its value.
        std::vector<std::string> has, lacks;
        // Compared in full, with the newline; empty means that nothing may be logged.
        std::string line;
    } rows[] = {
        {"Basic realm=\"digest area\"", false, {}, {}, "illegal param!!!!!!!!!!!!!!!!!!!!!386\n"},
        {"DIGEST realm=\"a\", nonce=\"n\"", false, {}, {}, "illegal param!!!!!!!!!!!!!!!!!!!!!386\n"},
        {"Digest realm=\"caf\xc3\xa9\", nonce=\"n\"", false, {}, {}, "illegal param!!!!!!!!!!!!!!!!!!!!!402\n"},
        {"Digest realm=\"a\", nonce=\"n\", ", false, {}, {}, "illegal param!!!!!!!!!!!!!!!!!!!!!402\n"},
        {"Digest realm=\"a\", nonce=\"n\",", true, {",nonce=\"n\""}, {}, ""},
        {"Digest realm=\"a\", nonce=\"n\"; qop=\"auth\"", true, {}, {"qop="}, ""},
        // Without qop the RFC 2069 form: no qop, nc or cnonce.
        {"Digest realm=\"a\", nonce=\"n\"", true, {",uri=\"/u\",response=\""}, {"qop", "nc=", "cnonce"}, ""},
        {"Digest realm=\"a\", nonce=\"n\", qop=\"auth-int,auth\"", true, {",qop=\"auth\","}, {}, ""},
        {"Digest realm=\"a\", nonce=\"n\", qop=\"auth-int\"", false, {}, {}, ""},
        // stale=false is an ordinary first challenge.
        {"Digest realm=\"a\", nonce=\"n\", qop=\"auth\", stale=\"false\"", true, {}, {}, ""},
        {"Digest realm=\"a\", nonce=\"n\", qop=\"auth\", stale=true", true, {}, {}, ""},
        {"Digest realm=\"a\", nonce=\"n\", qop=auth, algorithm=SHA-256", true, {",algorithm=SHA-256,"}, {}, ""},
        {"Digest realm=\"a\", nonce=\"n\", qop=auth, algorithm=MD5-sess", true, {",algorithm=MD5-sess,"}, {}, ""},
        {"Digest realm=\"a\", nonce=\"n\", qop=auth, algorithm=SHA-256 , x=1", true, {",algorithm=SHA-256 ,"}, {}, ""},
        {"Digest realm=\"a\", nonce=\"n\", qop=auth, opaque=\"op\"", true, {",opaque=\"op\""}, {}, ""},
        // A challenge cannot replace the user name or uri we send.
        {"Digest realm=\"a\", nonce=\"n\", username=\"evil\", uri=\"/evil\"", true, {"username=\"u\"", "uri=\"/u\""}, {"evil"}, ""},
        // A quote inside a quoted realm is written back escaped.
        {"Digest realm=\"a\\\"b\", nonce=\"n\"", true, {"realm=\"a\\\"b\""}, {}, ""},
    };
    const std::string log = zt_test::binary_dir() + "/http_auth_challenges.log";
    // The flag is a global that other tests share, so its value is kept here and put back after
    // the loop.
    const bool http_status = gEnableHttpStatus;
    gEnableHttpStatus = true;
    for (auto& r : rows) {
        // Each row starts without an old log, so the file can hold only what this one call wrote.
        std::remove(log.c_str());
        ASSERT_TRUE(ztnet::open_log_file(log.c_str()));
        // A marker: when no answer can be built, the output string must keep what it held.
        std::string out = "unchanged";
        zt_test::capture_net_log();
        bool ok = make_authorization("u", "p", r.challenge, "GET", "/u", out);
        // Text still in the stdio buffer would otherwise miss the capture and the check for
        // silence would pass wrongly.
        std::fflush(stdout);
        std::string printed = zt_test::captured_net_log();
        // Closed before it is read, so that buffered log text is in the file.
        ztnet::close_log_file();
        std::stringstream logged;
        logged << std::ifstream(log).rdbuf();
        std::string line = logged.str();
        // The stamp takes 1 + 10 + 1 + 8 + 1 + 1 = 22 characters. An empty log is left as it is,
        // since substr would throw on a start past the end.
        if (line.size() > 22)
            line = line.substr(22); // after "[yyyy-mm-dd hh:mm:ss] "
        EXPECT_EQ(ok, r.ok) << r.challenge;
        EXPECT_EQ(printed, "") << r.challenge;
        EXPECT_EQ(line, r.line) << r.challenge;
        // A refused challenge has no header to search, so the row ends here.
        if (!ok) {
            EXPECT_EQ(out, "unchanged");
            continue;
        }
        for (auto& s : r.has)
            EXPECT_NE(out.find(s), std::string::npos) << r.challenge << " -> " << out << " lacks " << s;
        for (auto& s : r.lacks)
            EXPECT_EQ(out.find(s), std::string::npos) << r.challenge << " -> " << out << " has " << s;
    }
    gEnableHttpStatus = http_status;
}

TEST(HttpAuth, SessAndEscapedValuesCompute)
{
    // MD5-sess: HA1 = MD5(MD5(user:realm:pw):nonce:cnonce).
    std::string h = digest("u", "p", "Digest realm=\"r\", nonce=\"n\", qop=\"auth\", algorithm=MD5-sess", "GET", "/x", "c");
    // The inner hash goes in as hex text, not as raw bytes, and is then hashed again with nonce
    // and cnonce.
    std::string ha1 = parse_details::md5(parse_details::md5("u:r:p") + ":n:c");
    std::string expect = parse_details::md5(ha1 + ":n:00000001:c:auth:" + parse_details::md5("GET:/x"));
    EXPECT_EQ(fields(h)["response"], expect);
    // The hash uses the unescaped realm.
    h = digest("u", "p", "Digest realm=\"a\\\"b\", nonce=\"n\"", "GET", "/x", "c");
    // Without qop the response is H(HA1:nonce:HA2). The cnonce "c" is still passed to digest but
    // must not enter the hash. The realm a\"b from the header counts as the three characters a"b.
    expect = parse_details::md5(parse_details::md5("u:a\"b:p") + ":n:" + parse_details::md5("GET:/x"));
    EXPECT_EQ(fields(h)["response"], expect);
}

// With userhash the devices take A1 from the hashed name as sent, so the
// answer differs from RFC 7616 (and curl), which take the plain name.
TEST(HttpAuth, UserhashA1FromHashedName)
{
    // Vectors computed apart (Python hashlib): name = H("admin:cam"),
    // response = H(H(name ":cam:s3cret") ":abc123:00000001:c0ffee:auth:" H(method ":" uri)).
    std::string h = digest("admin", "s3cret",
                           "Digest realm=\"cam\", nonce=\"abc123\", qop=\"auth\", algorithm=SHA-256, userhash=true",
                           "POST", "/API/Login", "c0ffee");
    auto f = fields(h);
    EXPECT_EQ(f["username"], "16e84a055d68efdab9ebfdf98621c95dcdc0892ccb6e32bfb5131a5a55fdee58");
    EXPECT_EQ(f["userhash"], "true");
    // The flag must follow the user name directly, quoted, and come before the realm.
    EXPECT_NE(h.find("\",userhash=\"true\",realm="), std::string::npos) << h;
    EXPECT_EQ(f["response"], "145f6d4f26d5fce96cc75ee3d9fb5602ea27183017b9c40dc776100c1d28bd8a") << h;
    // The same with no algorithm given, so MD5 is used and the hashed name shrinks from 64 digits
    // to 32.
    h = digest("admin", "s3cret", "Digest realm=\"cam\", nonce=\"abc123\", qop=\"auth\", userhash=true", "GET",
               "/API/Login", "c0ffee");
    f = fields(h);
    EXPECT_EQ(f["username"], "c396a150385349d378b658b1b487c5ed");
    EXPECT_EQ(f["response"], "f8d176bea6359ef42e3701ec6e5985e0") << h;
}

TEST(HttpAuth, StaleFlag)
{
    EXPECT_TRUE(http_auth::challenge_is_stale("Digest realm=\"a\", nonce=\"n\", stale=true"));
    // The value counts in either case, quoted or not, and at any place in the list.
    EXPECT_TRUE(http_auth::challenge_is_stale("Digest realm=\"a\", stale=\"TRUE\", nonce=\"n\""));
    // In the last two the text stale=true stands inside a quoted realm. A plain search would find
    // it; only real parsing of the parameters tells it apart.
    for (const char* c : {"Digest realm=\"a\", nonce=\"n\", stale=false", "Digest realm=\"a\", nonce=\"n\"",
                          "Basic realm=\"stale=true\"", "Digest realm=\"a, stale=true\""})
        EXPECT_FALSE(http_auth::challenge_is_stale(c)) << c;
}

// curl answers the same challenge; with its cnonce and nc ours must match.
TEST(HttpAuth, MatchesCurl)
{
    if (run("command -v curl").empty())
        GTEST_SKIP() << "curl missing";
    struct {
        std::string challenge;
        // Set for the rows in which only the name sent, not the response, can be compared with
        // curl's.
        bool userhash;
    } cases[] = {
        {"Digest realm=\"cam\", nonce=\"abc123\", qop=\"auth\"", false},
        {"Digest realm=\"cam\", nonce=\"abc123\", qop=\"auth\", algorithm=MD5-sess", false},
        {"Digest realm=\"cam\", nonce=\"abc123\", qop=\"auth\", algorithm=SHA-256", false},
        {"Digest realm=\"cam\", nonce=\"abc123\", qop=\"auth\", algorithm=SHA-256-sess", false},
        {"Digest realm=\"cam\", nonce=\"abc123\", qop=\"auth\", algorithm=SHA-256, userhash=true", true},
        {"Digest realm=\"cam\", nonce=\"abc123\", qop=\"auth\", algorithm=MD5, userhash=true", true},
        {"Digest realm=\"cam\", nonce=\"abc123\"", false},
        {"Digest realm=\"cam\", nonce=\"abc123\", qop=\"auth\", opaque=\"xyz\"", false},
    };
    for (auto& c : cases) {
        std::string seen;
        script_server srv([&](const std::string& head, const std::string&, int) -> std::string {
            std::string a = header_value(head, "Authorization");
            // curl --digest sends its first request without an answer, gets this challenge and
            // then repeats the request with one.
            if (a.empty())
                return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: " + c.challenge + "\r\nContent-Length: 0\r\n\r\n";
            // Stored before the 200 goes out, so it is filled by the time curl has its reply and
            // ends.
            seen = a;
            return "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        });
        run("curl -s -o /dev/null --digest -u 'admin:s3cret' -X POST -d '{}' http://127.0.0.1:" +
            std::to_string(srv.port()) + "/API/Login/Heartbeat?x=1");
        ASSERT_FALSE(seen.empty()) << c.challenge;
        auto theirs = fields(seen);
        // The uri with its query and the cnonce come from curl's answer, so both sides hash the
        // same input. Indexing adds an empty cnonce to theirs when curl sent none, so the check
        // further down must ask for qop and not for cnonce.
        auto ours = fields(digest("admin", "s3cret", c.challenge, "POST", theirs["uri"], theirs["cnonce"]));
        // With userhash curl computes A1 from the plain name (RFC 7616), the
        // devices from the hashed one: only the name sent is compared there.
        if (!c.userhash) {
            EXPECT_EQ(ours["response"], theirs["response"]) << c.challenge << "\ncurl: " << seen;
        }
        EXPECT_EQ(ours["username"], theirs["username"]) << c.challenge;
        EXPECT_EQ(ours.count("opaque"), theirs.count("opaque"));
        // No qop in curl's answer means the old form, in which none of the three parameters may
        // appear in ours.
        if (!theirs.count("qop"))
            EXPECT_EQ(ours.count("qop") + ours.count("nc") + ours.count("cnonce"), 0u);
        else
            EXPECT_EQ(ours["nc"], theirs["nc"]);
    }
}
