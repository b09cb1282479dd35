#include "http_wire.h"

#include <boost/beast/http/error.hpp>

#include <algorithm>
#include <cstring>

namespace zt {
namespace http_wire {

namespace {

// A kept connection holds its buffer: small, as most replies are.
constexpr size_t kReadSize = 4 * 1024;      // a read into the buffer at least
constexpr size_t kKeptBuffer = 16 * 1024;   // more is given back after a reply
constexpr size_t kChunkLineLimit = 4 * 1024; // a chunk's size line

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool ieq(const char* a, size_t n, const char* lit)
{
    const size_t m = std::strlen(lit);
    if (n != m)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (lower(a[i]) != lit[i])
            return false;
    return true;
}

bool is_space(char c) { return c == ' ' || c == '\t'; }

// tchar of RFC 9110.
bool is_token(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
        return true;
    if (u >= 'A' && u <= 'Z')
        return true;
    if (u >= '0' && u <= '9')
        return true;
    return u != 0 && std::strchr("!#$%&'*+-.^_`|~", u) != nullptr;
}

// Field values: visible characters, spaces, tabs and obs-text.
bool good_value(const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const unsigned char u = static_cast<unsigned char>(p[i]);
        if ((u < 0x20 && u != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

void trim(const char*& b, const char*& e)
{
    while (b < e && is_space(*b))
        ++b;
    while (e > b && is_space(e[-1]))
        --e;
}

// Calls f(token, length) for each element of a comma-separated list,
// parameters after ';' left out.
template <class F>
void each_token(const std::string& list, F f)
{
    const char* p = list.data();
    const char* end = p + list.size();
    while (p <= end) {
        const char* comma = static_cast<const char*>(std::memchr(p, ',', size_t(end - p)));
        const char* e = comma ? comma : end;
        const char* semi = static_cast<const char*>(std::memchr(p, ';', size_t(e - p)));
        const char* b = p;
        const char* t = semi ? semi : e;
        trim(b, t);
        if (t > b)
            f(b, size_t(t - b));
        p = e + 1;
    }
}

bool breaks_head(const std::string& s)
{
    for (char c : s)
        if (c == '\r' || c == '\n' || c == '\0')
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------

request_writer::request_writer(const std::string& host) : host_ok_(!breaks_head(host))
{
    fixed_ = " HTTP/1.1\r\nHost: ";
    fixed_ += host;
    fixed_ += "\r\nUser-Agent: Boost.Beast/266\r\nContent-Type: application/json\r\n";
}

bool request_writer::write(std::string& out, const char* method, const std::string& target, bool with_length,
                           size_t body_size, const std::string& cookie, const std::string& token,
                           const std::string& authorization) const
{
    const bool session = !cookie.empty() && !token.empty();
    if (!host_ok_ || target.empty() || breaks_head(target) || target.find(' ') != std::string::npos ||
        breaks_head(authorization) || (session && (breaks_head(cookie) || breaks_head(token))))
        return false;
    out.clear();
    out += method;
    out += ' ';
    out += target;
    out += fixed_;
    if (with_length) {
        char n[24];
        char* e = n + sizeof n;
        char* b = e;
        do {
            *--b = static_cast<char>('0' + body_size % 10);
            body_size /= 10;
        } while (body_size);
        out += "Content-Length: ";
        out.append(b, size_t(e - b));
        out += "\r\n";
    }
    if (session) {
        out += "Cookie: ";
        out += cookie;
        out += "\r\nX-csrftoken: ";
        out += token;
        out += "\r\n";
    }
    if (!authorization.empty()) {
        out += "Authorization: ";
        out += authorization;
        out += "\r\n";
    }
    out += "\r\n";
    return true;
}

// ---------------------------------------------------------------------------

void reply_reader::clear()
{
    begin_ = end_ = 0;
    if (buf_.size() > kKeptBuffer)
        std::vector<char>().swap(buf_);
    stage_ = stage::done;
    into_body_ = false;
}

void reply_reader::start(http_reply& r)
{
    reply_ = &r;
    r.status = 0;
    r.version = 11;
    r.fields.clear();
    r.body.clear();
    stage_ = stage::head;
    into_body_ = false;
    grown_from_ = kNotGrown;
    scan_ = line_ = begin_;
    taken_ = 0;
    any_ = begin_ < end_;
    keep_alive_ = false;
    error_ = {};
}

reply_reader::status reply_reader::fail(int e)
{
    stage_ = stage::failed;
    error_ = boost::beast::http::make_error_code(static_cast<boost::beast::http::error>(e));
    keep_alive_ = false;
    into_body_ = false;
    return status::failed;
}

void reply_reader::compact()
{
    if (begin_ == 0)
        return;
    if (end_ > begin_)
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    scan_ -= std::min(scan_, begin_);
    line_ -= std::min(line_, begin_);
    begin_ = 0;
}

char* reply_reader::space()
{
    http_reply& r = *reply_;
    if (into_body_) {
        if (stage_ == stage::length) {
            space_size_ = left_;
            return &r.body[r.body.size() - left_];
        }
        // Until the close: the body grows by a read's size.
        const size_t had = r.body.size();
        space_size_ = std::min(size_t(64 * 1024), kBodyLimit + 1 - had);
        r.body.resize(had + space_size_);
        grown_from_ = had;
        return &r.body[had];
    }
    compact();
    if (buf_.size() - end_ < kReadSize / 4)
        buf_.resize(std::max(buf_.size() * 2, end_ + kReadSize));
    space_size_ = buf_.size() - end_;
    return buf_.data() + end_;
}

reply_reader::status reply_reader::received(size_t n)
{
    if (stage_ == stage::done)
        return status::done;
    if (stage_ == stage::failed)
        return status::failed;
    http_reply& r = *reply_;
    if (into_body_ && stage_ == stage::until_close) {
        if (grown_from_ != kNotGrown) {
            r.body.resize(grown_from_ + n);
            grown_from_ = kNotGrown;
        }
        if (n == 0) {
            stage_ = stage::done;
            into_body_ = false;
            return status::done;
        }
        if (r.body.size() > kBodyLimit)
            return fail(int(boost::beast::http::error::body_limit));
        return status::more;
    }
    if (n == 0) {
        if (stage_ == stage::until_close) {
            stage_ = stage::done;
            return status::done;
        }
        return fail(int(stage_ == stage::head && !any_ ? boost::beast::http::error::end_of_stream
                                                       : boost::beast::http::error::partial_message));
    }
    any_ = true;
    if (into_body_) {
        left_ -= std::min(left_, n);
        if (left_ > 0)
            return status::more;
        into_body_ = false;
        stage_ = stage::done;
        return status::done;
    }
    end_ += n;
    return parse();
}

bool reply_reader::take_line(size_t& b, size_t& e)
{
    const char* base = buf_.data();
    const void* lf = std::memchr(base + begin_, '\n', end_ - begin_);
    if (!lf)
        return false;
    const size_t p = size_t(static_cast<const char*>(lf) - base);
    b = begin_;
    e = p > b && base[p - 1] == '\r' ? p - 1 : p;
    taken_ += p + 1 - begin_;
    begin_ = p + 1;
    return true;
}

reply_reader::status reply_reader::parse()
{
    namespace he = boost::beast::http;
    for (;;) {
        switch (stage_) {
        case stage::done:
            if (begin_ == end_) {
                begin_ = end_ = 0;
                if (buf_.size() > kKeptBuffer)
                    std::vector<char>().swap(buf_);
            }
            return status::done;
        case stage::failed:
            return status::failed;
        case stage::head: {
            const char* base = buf_.data();
            size_t head_end = 0;
            while (scan_ < end_) {
                const void* lf = std::memchr(base + scan_, '\n', end_ - scan_);
                if (!lf) {
                    scan_ = end_;
                    break;
                }
                const size_t p = size_t(static_cast<const char*>(lf) - base);
                const size_t len = p - line_;
                scan_ = p + 1;
                if (len == 0 || (len == 1 && base[line_] == '\r')) {
                    if (line_ == begin_) {
                        // An empty line before the status line (a stray
                        // line end after the last reply).
                        taken_ += scan_ - begin_;
                        begin_ = line_ = scan_;
                        continue;
                    }
                    head_end = scan_;
                    break;
                }
                line_ = scan_;
            }
            if (head_end == 0) {
                if (end_ - begin_ + taken_ > kHeaderLimit)
                    return fail(int(he::error::header_limit));
                return status::more;
            }
            if (head_end - begin_ + taken_ > kHeaderLimit)
                return fail(int(he::error::header_limit));
            const status s = parse_head(head_end);
            if (s != status::more)
                return s;
            break;
        }
        case stage::length:
        case stage::until_close:
        case stage::chunk_data: {
            const status s = body_from_buffer();
            if (s != status::more || begin_ == end_)
                return s;
            break;
        }
        case stage::chunk_size:
        case stage::chunk_end:
        case stage::trailer: {
            const size_t at = begin_;
            const status s = next_chunk_stage();
            if (s != status::more)
                return s;
            if (begin_ == at || begin_ == end_)
                return status::more; // no whole line here yet, or nothing after it
            break;
        }
        }
    }
}

reply_reader::status reply_reader::parse_head(size_t head_end)
{
    namespace he = boost::beast::http;
    http_reply& r = *reply_;
    const char* base = buf_.data();
    size_t b = 0, e = 0;
    take_line(b, e);
    // HTTP/d.d SP 3DIGIT [SP reason]
    const char* s = base + b;
    const size_t n = e - b;
    if (n < 12 || std::memcmp(s, "HTTP/", 5) != 0 || s[5] < '0' || s[5] > '9' || s[6] != '.' || s[7] < '0' ||
        s[7] > '9')
        return fail(int(he::error::bad_version));
    if (s[8] != ' ' || s[9] < '0' || s[9] > '9' || s[10] < '0' || s[10] > '9' || s[11] < '0' || s[11] > '9' ||
        (n > 12 && s[12] != ' '))
        return fail(int(he::error::bad_status));
    if (!good_value(s + 12, n - 12))
        return fail(int(he::error::bad_reason));
    r.version = unsigned(s[5] - '0') * 10 + unsigned(s[7] - '0');
    r.status = unsigned(s[9] - '0') * 100 + unsigned(s[10] - '0') * 10 + unsigned(s[11] - '0');

    // Fields, into the reply's strings as they are.
    size_t count = 0;
    auto& fields = r.fields;
    while (begin_ < head_end) {
        take_line(b, e);
        if (b == e)
            break; // the empty line
        const char* p = base + b;
        const char* q = base + e;
        if (is_space(*p)) {
            // A folded line continues the field before it.
            if (count == 0)
                return fail(int(he::error::bad_obs_fold));
            trim(p, q);
            if (!good_value(p, size_t(q - p)))
                return fail(int(he::error::bad_value));
            std::string& v = fields[count - 1].second;
            if (p < q) {
                if (!v.empty())
                    v += ' ';
                v.append(p, size_t(q - p));
            }
            continue;
        }
        const char* colon = static_cast<const char*>(std::memchr(p, ':', size_t(q - p)));
        if (!colon || colon == p)
            return fail(int(he::error::bad_field));
        for (const char* c = p; c < colon; ++c)
            if (!is_token(*c))
                return fail(int(he::error::bad_field));
        const char* vb = colon + 1;
        const char* ve = q;
        trim(vb, ve);
        if (!good_value(vb, size_t(ve - vb)))
            return fail(int(he::error::bad_value));
        if (count < fields.size()) {
            fields[count].first.assign(p, size_t(colon - p));
            fields[count].second.assign(vb, size_t(ve - vb));
        } else {
            fields.emplace_back(std::string(p, size_t(colon - p)), std::string(vb, size_t(ve - vb)));
        }
        ++count;
    }
    fields.resize(count);

    // What the fields say about the body and the connection.
    bool close = false, keep = false, chunked = false, has_length = false;
    unsigned long long length = 0;
    for (const auto& f : fields) {
        const char* name = f.first.data();
        const size_t len = f.first.size();
        if (ieq(name, len, "content-length")) {
            const std::string& v = f.second;
            if (v.empty() || v.size() > 15 || v.find_first_not_of("0123456789") != std::string::npos)
                return fail(int(he::error::bad_content_length));
            const unsigned long long value = std::stoull(v);
            if (has_length && value != length)
                return fail(int(he::error::multiple_content_length));
            has_length = true;
            length = value;
        } else if (ieq(name, len, "transfer-encoding")) {
            // Chunked when it is the last coding.
            chunked = false;
            each_token(f.second, [&](const char* t, size_t tn) { chunked = ieq(t, tn, "chunked"); });
        } else if (ieq(name, len, "connection")) {
            each_token(f.second, [&](const char* t, size_t tn) {
                if (ieq(t, tn, "close"))
                    close = true;
                else if (ieq(t, tn, "keep-alive"))
                    keep = true;
            });
        }
    }
    const bool has_coding = std::any_of(fields.begin(), fields.end(), [](const auto& f) {
        return ieq(f.first.data(), f.first.size(), "transfer-encoding");
    });
    keep_alive_ = !close && (r.version >= 11 || keep);

    if (r.status >= 100 && r.status < 200 && r.status != 101) {
        // An interim reply: the real one follows.
        stage_ = stage::head;
        scan_ = line_ = begin_;
        taken_ = 0;
        fields.clear();
        return status::more;
    }
    if (r.status == 101 || r.status == 204 || r.status == 304) {
        if (r.status == 101)
            keep_alive_ = false;
        stage_ = stage::done;
        return parse();
    }
    if (chunked) {
        stage_ = stage::chunk_size;
        taken_ = 0;
        return status::more;
    }
    if (has_coding || !has_length) {
        // The body ends with the connection.
        keep_alive_ = false;
        stage_ = stage::until_close;
        return status::more;
    }
    if (length > kBodyLimit)
        return fail(int(he::error::body_limit));
    left_ = size_t(length);
    stage_ = left_ ? stage::length : stage::done;
    return left_ ? status::more : parse();
}

reply_reader::status reply_reader::body_from_buffer()
{
    namespace he = boost::beast::http;
    http_reply& r = *reply_;
    const size_t avail = end_ - begin_;
    const char* p = buf_.data() + begin_;
    if (stage_ == stage::until_close) {
        if (r.body.size() + avail > kBodyLimit)
            return fail(int(he::error::body_limit));
        r.body.append(p, avail);
        begin_ = end_;
        into_body_ = true;
        return status::more;
    }
    const size_t take = std::min(avail, left_);
    r.body.append(p, take);
    begin_ += take;
    left_ -= take;
    if (stage_ == stage::chunk_data) {
        if (left_ == 0)
            stage_ = stage::chunk_end;
        return status::more;
    }
    if (left_ == 0) {
        stage_ = stage::done;
        return parse();
    }
    // The rest is read straight into the body.
    r.body.resize(r.body.size() + left_);
    into_body_ = true;
    return status::more;
}

reply_reader::status reply_reader::next_chunk_stage()
{
    namespace he = boost::beast::http;
    size_t b = 0, e = 0;
    const size_t before = taken_;
    if (!take_line(b, e)) {
        const size_t pending = end_ - begin_;
        if (stage_ == stage::trailer ? taken_ + pending > kHeaderLimit : pending > kChunkLineLimit)
            return fail(int(stage_ == stage::trailer ? he::error::header_limit : he::error::bad_chunk));
        return status::more;
    }
    const char* p = buf_.data() + b;
    const char* q = buf_.data() + e;
    switch (stage_) {
    case stage::chunk_size: {
        if (e - b > kChunkLineLimit)
            return fail(int(he::error::bad_chunk));
        taken_ = before; // a size line has a limit of its own
        const char* semi = static_cast<const char*>(std::memchr(p, ';', size_t(q - p)));
        const char* d = p;
        const char* de = semi ? semi : q;
        trim(d, de);
        if (d == de || de - d > 15)
            return fail(int(he::error::bad_chunk));
        unsigned long long size = 0;
        for (const char* c = d; c < de; ++c) {
            const char ch = lower(*c);
            const int v = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
            if (v < 0)
                return fail(int(he::error::bad_chunk));
            size = size * 16 + unsigned(v);
        }
        if (size == 0) {
            stage_ = stage::trailer;
            taken_ = 0;
            return status::more;
        }
        if (reply_->body.size() + size > kBodyLimit)
            return fail(int(he::error::body_limit));
        left_ = size_t(size);
        stage_ = stage::chunk_data;
        return status::more;
    }
    case stage::chunk_end:
        if (b != e)
            return fail(int(he::error::bad_chunk));
        stage_ = stage::chunk_size;
        return status::more;
    default:
        // Trailer fields are read past; the empty line ends the reply.
        if (taken_ > kHeaderLimit)
            return fail(int(he::error::header_limit));
        if (b == e) {
            stage_ = stage::done;
            return parse();
        }
        if (!std::memchr(p, ':', size_t(q - p)))
            return fail(int(he::error::bad_field));
        return status::more;
    }
}

} // namespace http_wire
} // namespace zt
