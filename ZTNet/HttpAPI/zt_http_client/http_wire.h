// HTTP/1.1 on the wire for the HTTP client: the request head written into a
// reused buffer, and the reply read from a reused buffer into a reused reply.
//
// Repeated small API calls on a kept connection are the client's main load:
// nothing here allocates once the buffers have grown to a reply's size.
#pragma once

#include "zt_http_client.h"

#include <boost/system/error_code.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace zt {
namespace http_wire {

// Writes request heads. The fields that stay the same for every request of
// a connection are kept written; per request only the request line, the
// length, the session and an authorization are added.
class request_writer {
public:
    explicit request_writer(const std::string& host);

    // The head of one request into out (its storage reused). with_length:
    // the request carries a body of body_size bytes. cookie and token are
    // sent when both are non-empty, authorization when non-empty. False,
    // with out unchanged, when a piece holds a line break or a NUL: sent, it
    // would end the head early and smuggle in a request of its own.
    bool write(std::string& out, const char* method, const std::string& target, bool with_length, size_t body_size,
               const std::string& cookie, const std::string& token, const std::string& authorization) const;

private:
    bool host_ok_;
    std::string fixed_; // " HTTP/1.1\r\nHost: ..." to the content type's line end
};

// Reads replies off one connection. Bytes after a whole reply stay for the
// next one. Interim replies (1xx but 101) are skipped.
class reply_reader {
public:
    enum class status { more, done, failed };

    static constexpr size_t kHeaderLimit = 8 * 1024;
    static constexpr size_t kBodyLimit = 8 * 1024 * 1024;

    // Starts the next reply into r: its fields and body are overwritten,
    // their storage reused. Then parse() before the first read: the bytes
    // already here may hold the whole reply.
    void start(http_reply& r);
    status parse();

    // Where the next read puts its bytes, and how many at most.
    char* space();
    size_t space_size() const { return space_size_; }
    // n bytes were read into space(); 0: the peer closed the connection.
    status received(size_t n);

    // Once done: whether the connection may carry the next request.
    bool keep_alive() const { return keep_alive_; }
    // Once failed: why.
    const boost::system::error_code& error() const { return error_; }

    // A new connection: bytes of the old one are dropped.
    void clear();

private:
    enum class stage { head, length, chunk_size, chunk_data, chunk_end, trailer, until_close, done, failed };

    status fail(int beast_http_error);
    status parse_head(size_t head_end);
    bool take_line(size_t& line_begin, size_t& line_end);
    status body_from_buffer();
    status next_chunk_stage();
    void compact();

    std::vector<char> buf_;
    size_t begin_ = 0;     // first byte not yet taken
    size_t end_ = 0;       // end of the bytes read
    size_t scan_ = 0;      // head: where the search for its end goes on
    size_t line_ = 0;      // head: start of the line being searched
    size_t space_size_ = 0;
    bool into_body_ = false; // space() is the body's own tail
    static constexpr size_t kNotGrown = size_t(-1);
    size_t grown_from_ = kNotGrown; // the body's size before space() grew it
    http_reply* reply_ = nullptr;
    stage stage_ = stage::done;
    size_t left_ = 0;      // body or chunk bytes still to come
    size_t taken_ = 0;     // bytes of this reply so far (head and trailer limits)
    bool any_ = false;     // a byte of this reply arrived
    bool keep_alive_ = false;
    boost::system::error_code error_;
};

} // namespace http_wire
} // namespace zt
