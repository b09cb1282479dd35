// The HTTP client's own reply reader and request head: a table of replies
// as devices write them, each read whole, a byte at a time and cut at every
// offset; then the same kinds of replies through the client, written by a
// peer in pieces, on the caller's thread and on the client's own.
#include "HttpAPI/zt_http_client/http_wire.h"
#include "http_client_util.h"
#include "http_test_util.h"

#include <boost/asio/error.hpp>
#include <boost/beast/http/error.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace zt;
using namespace zt_http_test;
using reader = zt::http_wire::reply_reader;
namespace he = boost::beast::http;

namespace {

struct read_result {
    reader::status st = reader::status::more;
    boost::system::error_code ec;
    bool keep = false;
};

// Reads one reply from wire, handed over in pieces of at most piece bytes
// starting at cut (the first piece ends there), then the close when eof.
read_result read_one(reader& rd, http_reply& r, const std::string& wire, size_t piece, size_t cut, bool eof,
                     size_t* used = nullptr)
{
    rd.start(r);
    read_result out;
    out.st = rd.parse();
    size_t at = 0;
    while (out.st == reader::status::more) {
        if (at == wire.size()) {
            if (!eof)
                break;
            out.st = rd.received(0);
            break;
        }
        size_t n = at < cut ? cut - at : piece;
        n = std::min({n, wire.size() - at});
        char* room = rd.space();
        n = std::min(n, rd.space_size());
        std::memcpy(room, wire.data() + at, n);
        at += n;
        out.st = rd.received(n);
    }
    if (used)
        *used = at;
    out.ec = rd.error();
    out.keep = rd.keep_alive();
    return out;
}

struct wire_case {
    const char* name;
    std::string wire;
    bool eof;        // the peer closes after the bytes
    int status;      // expected reply status, or -1 when the read fails
    std::string body;
    bool keep;
    he::error error; // when it fails
    std::vector<std::pair<std::string, std::string>> fields = {};
};

std::string big_head()
{
    std::string h = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 200; ++i)
        h += "X-Filler-" + std::to_string(i) + ": 0123456789012345678901234567890\r\n";
    return h + "Content-Length: 0\r\n\r\n";
}

const std::vector<wire_case>& wire_cases()
{
    static const std::vector<wire_case> cases = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n\r\n{\"a\":\"xyz\"}",
         false, 200, "{\"a\":\"xyz\"}", true, {},
         {{"Content-Type", "application/json"}, {"Content-Length", "11"}}},
        {"close", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok", false, 200, "ok", false, {}},
        {"http10", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", false, 200, "ok", false, {}},
        {"http10 keep-alive", "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 2\r\n\r\nok", false, 200,
         "ok", true, {}},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;ext=1\r\nWiki\r\n5\r\npedia\r\n"
                    "E\r\n in\r\n\r\nchunks.\r\n0\r\nX-Trailer: t\r\n\r\n",
         false, 200, "Wikipedia in\r\n\r\nchunks.", true, {}},
        {"chunked last coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, Chunked\r\nContent-Length: 99\r\n\r\n"
                                "a\r\n0123456789\r\n0\r\n\r\n",
         false, 200, "0123456789", true, {}},
        {"until close", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html>all of it</html>", true, 200,
         "<html>all of it</html>", false, {}},
        {"no body", "HTTP/1.1 204 No Content\r\n\r\n", false, 204, "", true, {}},
        {"interim", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx", false, 200, "x",
         true, {}},
        {"line feeds only", "HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Digest realm=\"r\"\nContent-Length: 0\n\n",
         false, 401, "", true, {}, {{"WWW-Authenticate", "Digest realm=\"r\""}, {"Content-Length", "0"}}},
        {"folded field", "HTTP/1.1 200 OK\r\nX-Long: one\r\n  two\r\nContent-Length: 0\r\n\r\n", false, 200, "", true,
         {}, {{"X-Long", "one two"}, {"Content-Length", "0"}}},
        {"no reason", "HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n", false, 404, "", true, {}},
        {"stray line end first", "\r\nHTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, 200, "", true, {}},
        {"bad status", "HTTP/1.1 2OO OK\r\n\r\n", false, -1, "", false, he::error::bad_status},
        {"bad version", "HTTX/1.1 200 OK\r\n\r\n", false, -1, "", false, he::error::bad_version},
        {"field without colon", "HTTP/1.1 200 OK\r\nBroken\r\n\r\n", false, -1, "", false, he::error::bad_field},
        {"space before colon", "HTTP/1.1 200 OK\r\nName : v\r\n\r\n", false, -1, "", false, he::error::bad_field},
        {"control in value", std::string("HTTP/1.1 200 OK\r\nX: a\0b\r\n\r\n", 27), false, -1, "", false,
         he::error::bad_value},
        {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: 12a\r\n\r\n", false, -1, "", false,
         he::error::bad_content_length},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", false, -1, "", false,
         he::error::multiple_content_length},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, -1, "", false,
         he::error::bad_chunk},
        {"chunk overruns", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n", false, -1, "",
         false, he::error::bad_chunk},
        {"header too large", big_head(), false, -1, "", false, he::error::header_limit},
        {"body too large", "HTTP/1.1 200 OK\r\nContent-Length: 9000000\r\n\r\n", false, -1, "", false,
         he::error::body_limit},
        {"closed before a byte", "", true, -1, "", false, he::error::end_of_stream},
        {"closed in the body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, -1, "", false,
         he::error::partial_message},
        {"closed in a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", true, -1, "", false,
         he::error::partial_message},
    };
    return cases;
}

void expect_case(const wire_case& c, const read_result& got, const http_reply& r, const std::string& how)
{
    if (c.status < 0) {
        EXPECT_EQ(got.st, reader::status::failed) << c.name << how;
        EXPECT_EQ(got.ec, he::make_error_code(c.error)) << c.name << how << ": " << got.ec.message();
        return;
    }
    ASSERT_EQ(got.st, reader::status::done) << c.name << how << ": " << got.ec.message();
    EXPECT_EQ(r.status, unsigned(c.status)) << c.name << how;
    EXPECT_EQ(r.body, c.body) << c.name << how;
    EXPECT_EQ(got.keep, c.keep) << c.name << how;
    if (!c.fields.empty()) {
        EXPECT_EQ(r.fields, c.fields) << c.name << how;
    }
}

} // namespace

// Every case read whole, a byte at a time, and cut once at every offset.
TEST(HttpWire, RepliesInAnyPieces)
{
    for (const wire_case& c : wire_cases()) {
        {
            reader rd;
            http_reply r;
            expect_case(c, read_one(rd, r, c.wire, c.wire.size() + 1, 0, c.eof), r, " (whole)");
        }
        {
            reader rd;
            http_reply r;
            expect_case(c, read_one(rd, r, c.wire, 1, 0, c.eof), r, " (bytes)");
        }
        if (c.wire.size() > 400)
            continue;
        for (size_t cut = 1; cut < c.wire.size(); ++cut) {
            reader rd;
            http_reply r;
            expect_case(c, read_one(rd, r, c.wire, c.wire.size(), cut, c.eof), r, " (cut at " + std::to_string(cut) + ")");
        }
    }
}

// Replies one after another on a kept connection, one reply object reused:
// bytes after a reply are the next one's, and nothing of a reply (fields,
// body) is left in the next.
TEST(HttpWire, KeptConnectionReusesItsReply)
{
    const std::string a = "HTTP/1.1 200 OK\r\nSet-Cookie: s=1\r\nX-csrftoken: t\r\nContent-Length: 5\r\n\r\nfirst";
    const std::string b = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nsec\r\n0\r\n\r\n";
    const std::string c = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    reader rd;
    http_reply r;
    // a and b arrive together; c later.
    size_t used = 0;
    read_result got = read_one(rd, r, a + b, 7, 7, false, &used);
    ASSERT_EQ(got.st, reader::status::done);
    EXPECT_EQ(r.body, "first");
    EXPECT_EQ(r.header("x-csrftoken"), "t");
    got = read_one(rd, r, (a + b).substr(used), 1000, 0, false);
    ASSERT_EQ(got.st, reader::status::done) << got.ec.message();
    EXPECT_EQ(r.body, "sec");
    EXPECT_FALSE(r.has_header("Set-Cookie"));
    EXPECT_EQ(r.fields.size(), 1u);
    got = read_one(rd, r, c, 1000, 0, false);
    ASSERT_EQ(got.st, reader::status::done);
    EXPECT_EQ(r.status, 404u);
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(r.fields.size(), 1u);
}

// A body larger than the buffer arrives whole, with the close or its length.
TEST(HttpWire, LargeBodies)
{
    std::string body(300 * 1024, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char('a' + i % 26);
    for (bool length : {true, false}) {
        const std::string wire = "HTTP/1.1 200 OK\r\n" +
                                 (length ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : std::string()) +
                                 "\r\n" + body;
        reader rd;
        http_reply r;
        const read_result got = read_one(rd, r, wire, 10000, 100, !length);
        ASSERT_EQ(got.st, reader::status::done) << length;
        EXPECT_TRUE(r.body == body) << length << " size " << r.body.size();
        EXPECT_EQ(got.keep, length);
        if (length) {
            // The next reply on the connection after one read past the buffer.
            const read_result next = read_one(rd, r, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 1000, 0, false);
            ASSERT_EQ(next.st, reader::status::done) << next.ec.message();
            EXPECT_EQ(r.body, "ok");
        }
    }
}

// The head of a request: fixed fields, the length, the session when both
// parts are there, the answer to a challenge; a line break in any piece
// refuses the request.
TEST(HttpWire, RequestHead)
{
    zt::http_wire::request_writer w("10.0.0.5");
    std::string out;
    ASSERT_TRUE(w.write(out, "POST", "/API/Login", true, 12, "", "tok", ""));
    EXPECT_EQ(out, "POST /API/Login HTTP/1.1\r\nHost: 10.0.0.5\r\nUser-Agent: Boost.Beast/266\r\n"
                   "Content-Type: application/json\r\nContent-Length: 12\r\n\r\n");
    ASSERT_TRUE(w.write(out, "GET", "/x?a=1", false, 0, "s=1", "tok", "Digest u=\"a\""));
    EXPECT_EQ(out, "GET /x?a=1 HTTP/1.1\r\nHost: 10.0.0.5\r\nUser-Agent: Boost.Beast/266\r\n"
                   "Content-Type: application/json\r\nCookie: s=1\r\nX-csrftoken: tok\r\n"
                   "Authorization: Digest u=\"a\"\r\n\r\n");
    const std::string before = out;
    for (const auto& bad : std::vector<std::vector<std::string>>{{"/a\r\nX: 1", "", "", ""},
                                                                 {"/a b", "", "", ""},
                                                                 {"/a", "s=1\r\nX: 1", "tok", ""},
                                                                 {"/a", "s=1", "t\n", ""},
                                                                 {"/a", "", "", "Basic x\r\n"}}) {
        EXPECT_FALSE(w.write(out, "POST", bad[0], true, 0, bad[1], bad[2], bad[3])) << bad[0] << bad[1];
        EXPECT_EQ(out, before);
    }
    EXPECT_FALSE(zt::http_wire::request_writer("cam\r\nX: 1").write(out, "GET", "/", false, 0, "", "", ""));
}

namespace {

// One connection: each request gets the next reply, written in pieces of
// piece bytes with a pause between them.
class piecewise_server {
public:
    piecewise_server(std::vector<std::string> replies, size_t piece) : replies_(std::move(replies)), piece_(piece)
    {
        fd_ = listen_loopback(port_);
        th_ = std::thread([this] { serve(); });
    }
    ~piecewise_server()
    {
        th_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    std::vector<std::string> heads;

private:
    void serve()
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0)
            return;
        const int c = ::accept(fd_, nullptr, nullptr);
        std::string pending, head, body;
        for (const std::string& r : replies_) {
            if (!read_request(c, pending, head, body))
                break;
            heads.push_back(head);
            // The first pieces each on their own, the rest at once.
            size_t at = 0;
            for (int i = 0; i < 40 && at < r.size(); ++i, at += piece_) {
                send_all(c, r.substr(at, piece_));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (at < r.size())
                send_all(c, r.substr(at));
        }
        // Until the client closes.
        char b[256];
        while (::recv(c, b, sizeof b, 0) > 0) {
        }
        ::close(c);
    }
    std::vector<std::string> replies_;
    size_t piece_;
    int fd_ = -1, port_ = 0;
    std::thread th_;
};

} // namespace

// Replies written in pieces reach the caller whole, whether the request runs
// on the caller's thread (a blocking post on the kept connection) or on the
// client's own, and the connection stays one.
TEST(HttpWire, ClientReadsRepliesInPieces)
{
    const std::vector<std::string> replies = {
        reply_200("open"),
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nafter 100",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nchunk \r\n3\r\none\r\n0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nchunk \r\n3\r\ntwo\r\n0\r\n\r\n",
        reply_200(std::string(40000, 'x')),
        reply_200(std::string(40000, 'y')),
    };
    for (size_t piece : {size_t(1), size_t(7), size_t(4096)}) {
        piecewise_server srv(replies, piece);
        auto c = make_client("127.0.0.1", srv.port());
        EXPECT_EQ(async_post(*c, request("/open")).reply.body, "open") << piece;
        EXPECT_EQ(sync_post(*c, request("/interim")).reply.body, "after 100") << piece;
        EXPECT_EQ(sync_post(*c, request("/chunked")).reply.body, "chunk one") << piece;
        EXPECT_EQ(async_post(*c, request("/chunked")).reply.body, "chunk two") << piece;
        outcome big = sync_post(*c, request("/big"));
        EXPECT_TRUE(big.reply.body == std::string(40000, 'x')) << piece << " " << int(big.result) << " "
                                                               << big.reply.body.size();
        big = async_post(*c, request("/big"));
        EXPECT_TRUE(big.reply.body == std::string(40000, 'y')) << piece << " " << int(big.result) << " "
                                                               << big.reply.body.size();
        c->stop();
        EXPECT_EQ(srv.heads.size(), replies.size()) << piece;
    }
}

// A target that would break the request head is refused before anything is
// sent, on either path.
TEST(HttpWire, ClientRefusesABrokenTarget)
{
    script_server srv([](const std::string&, const std::string& body, int) { return reply_200(body); });
    auto c = make_client("127.0.0.1", srv.port());
    EXPECT_EQ(async_post(*c, request("/ok", "1")).reply.body, "1");
    EXPECT_EQ(sync_post(*c, request("/a HTTP/1.1\r\nX-Injected: 1\r\n\r\nPOST /b")).result, http_err::write_err);
    EXPECT_EQ(async_post(*c, request("/a\r\nX-Injected: 1")).result, http_err::write_err);
    EXPECT_EQ(async_post(*c, request("/ok", "2")).reply.body, "2");
    c->stop();
    for (const std::string& h : srv.heads())
        EXPECT_EQ(h.find("Injected"), std::string::npos) << h;
    EXPECT_EQ(srv.heads().size(), 2u);
}
