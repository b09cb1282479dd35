#include "capture/dev_capture.h"

#include <cstdio>
#include <cstring>
#include <vector>

DevCapture::DevCapture(SessionHost& c, const char* use)
    : conn(&c), side(c, use), http(zt::zt_http_client_create())
{
}

DevCapture::~DevCapture()
{
    if (http)
        http->stop();
}

bool DevCapture::HttpAPIRequest(zt::client_info&& request, std::string& reply)
{
    HttpApiInfo info;
    conn->GetHttpApiInfo(info);
    request.https = info.https ? 1 : 0;
    if (info.cookie.empty() || info.token.empty() || info.address.empty() || !http)
        return false;
    zt::login_param lp;
    lp.address = info.address;
    lp.port = info.port;
    lp.display_address = info.log_tag;
    lp.extension[0] = info.p2p_type == 24 ? 1 : 0;
    http->set_login_param(std::move(lp));
    http->cookie = info.cookie;
    http->csrf_token = info.token;
    snprintf(request.debug, sizeof request.debug, "%s", info.log_tag.c_str());
    bool ok = false;
    http->post(std::move(request),
               [&](const boost::system::error_code& result, const boost::system::error_code&,
                   const zt::http_reply& r) {
                   if (!result && r.status == 200 && !r.body.empty()) {
                       reply = r.body;
                       ok = true;
                   }
               },
               false);
    http->stop();
    return ok;
}

bool write_file(const char* path, const void* data, size_t n)
{
    FILE* f = fopen(path, "wb+");
    if (!f)
        return false;
    const bool ok = fwrite(data, 1, n, f) == n;
    return fclose(f) == 0 && ok;
}

bool zt_capture_recv_to_file(DevCapture& cap)
{
    uint32_t n;
    memcpy(&n, cap.picture_info, 4);
    // The socket refuses more than a message may hold; so do we, before
    // allocating what a hostile length asks for.
    if (n == 0 || n > ztnet::kMsgMax)
        return false;
    std::vector<uint8_t> buf(n, 0);
    if (!cap.side.socket().Recv(buf.data(), n))
        return false;
    return write_file(cap.path, buf.data(), n);
}

std::string decode_base64_prefix(const std::string& text)
{
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = val(c);
        if (v < 0)
            break;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((acc >> bits) & 0xFF));
        }
    }
    return out;
}
