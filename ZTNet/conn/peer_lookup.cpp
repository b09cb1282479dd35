#include "conn/peer_lookup.h"

#include "util/net_config.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ztnet {

namespace {

constexpr int kIdServerPort = 80;
constexpr int kDirServerPort = 7026;
constexpr int kDdnsPort = 80;
constexpr size_t kAnswerMax = 8192;

// Text between the '>' after open and the '<' before close.
bool tag_value(const std::string& s, const char* open, const char* close, std::string& out)
{
    size_t a = s.find(open);
    if (a == std::string::npos)
        return false;
    a = s.find('>', a);
    if (a == std::string::npos)
        return false;
    size_t c = s.find(close, a);
    if (c == std::string::npos)
        return false;
    size_t b = s.rfind('<', c);
    if (b == std::string::npos || b <= a)
        return false;
    out = s.substr(a + 1, b - a - 1);
    return true;
}

bool line_value(const std::string& s, const char* key, std::string& out)
{
    size_t a = s.find(key);
    if (a == std::string::npos)
        return false;
    a += strlen(key);
    size_t e = s.find("\r\n", a);
    if (e == std::string::npos)
        return false;
    out = s.substr(a, e - a);
    return true;
}

int to_port(const std::string& s)
{
    char* end = nullptr;
    long v = strtol(s.c_str(), &end, 10);
    return (v >= 0 && v <= 65535) ? int(v) : 0;
}

// One request and its answer on a fresh TCP socket; the socket is closed
// afterwards whatever happened. until: the answer's end marker, or null to
// read at least `least` bytes.
bool exchange(ZTSyncSocketWrapper& sock, const std::string& host, int port, const std::string& req,
              const char* until, long least, int site, std::string& answer)
{
    std::vector<char> buf(kAnswerMax + 1, 0);
    size_t got = 0;
    bool ok = sock.Socket(host.c_str(), port, "[normal id]", true);
    if (ok) {
        sock.set_timeouts(5000, 15000);
        ok = sock.ConnectWithTimeout(5000) && sock.SendRaw(nullptr, 0, req.data(), req.size()) &&
             (until ? sock.RecvUntil(buf.data(), kAnswerMax, until, &got)
                    : sock.RecvAtLeast(buf.data(), kAnswerMax, least, &got));
    }
    sock.Close(site);
    if (ok)
        answer.assign(buf.data(), got);
    return ok;
}

const char kHeaders[] = " HTTP/1.1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nHost: ";

} // namespace

bool fits_request(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

bool is_p2p_server_type(int t)
{
    switch (t) {
    case 2: case 4: case 5: case 7: case 9: case 12: case 13: case 14: case 24:
        return true;
    default:
        return false;
    }
}

bool lookup_id_server(ZTSyncSocketWrapper& sock, int type, const std::string& id, const std::string& server,
                      PeerLookup& out)
{
    if (!fits_request(id) || !fits_request(server))
        return false;
    std::string req = type == 1 ? "GET /queryinfo.php?DevID=" + id + "?" : "GET /get_info?dev_id=" + id;
    req += kHeaders + server + "\r\n\r\n";
    std::string ans;
    if (!exchange(sock, server, kIdServerPort, req, "</response>", 0, 420, ans))
        return false;
    size_t r = ans.find("<response");
    if (r != std::string::npos)
        ans = ans.substr(r);
    std::string port;
    out.has_address = tag_value(ans, "RemoteIP", "/RemoteIP", out.address);
    out.has_port = tag_value(ans, "MediaPort", "/MediaPort", port);
    out.port = to_port(port);
    out.has_lan = ans.find("LocalIP") != std::string::npos && tag_value(ans, "LocalIP", "/LocalIP", out.lan_address);
    return true;
}

bool lookup_directory(ZTSyncSocketWrapper& sock, const std::string& id, const std::string& server, PeerLookup& out)
{
    std::vector<std::string> allowed = allowed_dir_servers();
    if (server.empty() || std::find(allowed.begin(), allowed.end(), server) == allowed.end())
        return false;
    if (!fits_request(id))
        return false;
    const std::string req = "DIRGETSVRINFO BMSP/0.3\r\nID:" + id + "\r\n\r\n\r\n";
    std::string ans, port;
    if (!exchange(sock, server, kDirServerPort, req, nullptr, 8, 421, ans))
        return false;
    if (!line_value(ans, "IP: ", out.address) || !line_value(ans, "STREAM_PORT: ", port))
        return false;
    out.has_address = out.has_port = true;
    out.port = to_port(port);
    return true;
}

bool lookup_ddns(ZTSyncSocketWrapper& sock, const std::string& name, PeerLookup& out)
{
    if (!fits_request(name))
        return false;
    const std::string req = std::string("GET /") + kHeaders + name + "\r\n\r\n";
    std::string ans, loc;
    if (!exchange(sock, name, kDdnsPort, req, nullptr, 128, 422, ans))
        return false;
    if (!line_value(ans, "Location:", loc) && !line_value(ans, "location:", loc))
        return false;
    size_t h = loc.find("http://");
    if (h == std::string::npos)
        return false;
    std::string rest = loc.substr(h + 7);
    // The host ends at its port or its path, whichever comes first.
    out.address = rest.substr(0, rest.find_first_of(":/"));
    out.has_address = !out.address.empty();
    return out.has_address;
}

} // namespace ztnet
