#include "search/SearchDev.h"

#include "comm/hl/hl.h"
#include "comm/onvif_util.h"
#include "comm/xml_reader.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>

using namespace zt_onvif;

namespace {

std::string random_urn()
{
    // Seeded per process: an unseeded generator gave every run the same ids.
    static thread_local std::mt19937 gen{std::random_device{}()};
    unsigned char b[16];
    for (auto& c : b)
        c = static_cast<unsigned char>(gen());
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    char out[64];
    std::snprintf(out, sizeof out, "urn:uuid:%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

std::vector<std::string> host_addresses()
{
    std::vector<std::string> out;
    char host[256] = {0};
    if (gethostname(host, sizeof host - 1) != 0)
        return out;
    addrinfo hints{}, *res = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    if (getaddrinfo(host, nullptr, &hints, &res) != 0)
        return out;
    for (addrinfo* p = res; p; p = p->ai_next) {
        char buf[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr, buf, sizeof buf);
        bool dup = false;
        for (auto& a : out)
            dup = dup || a == buf;
        if (!dup)
            out.push_back(buf);
    }
    freeaddrinfo(res);
    return out;
}

// The local name of an element (the part after its prefix).
bool is(const rapidxml::xml_node<>* n, const char* local)
{
    const char* name = n->name();
    const char* colon = std::strrchr(name, ':');
    return std::strcmp(colon ? colon + 1 : name, local) == 0;
}

rapidxml::xml_node<>* child(rapidxml::xml_node<>* n, const char* local)
{
    for (auto* c = n ? n->first_node() : nullptr; c; c = c->next_sibling())
        if (c->type() == rapidxml::node_element && is(c, local))
            return c;
    return nullptr;
}

// The value after `key` and one more character, up to a blank or `max`.
bool scope_item(const std::string& scopes, const char* key, std::size_t max, std::string& value)
{
    std::size_t p = scopes.find(key);
    if (p == std::string::npos)
        return false;
    p += std::strlen(key) + 1;
    if (p > scopes.size())
        return false;
    std::size_t e = scopes.find_first_of(" \t\r\n", p);
    value = scopes.substr(p, e == std::string::npos ? std::string::npos : e - p);
    if (value.size() > max)
        value.resize(max);
    return true;
}

// The value of a scope item given by its full prefix (matched without
// case), percent-decoded, in the camera's own case; empty when absent.
void named_scope(const std::string& scopes, const char* prefix, std::string& value)
{
    value.clear();
    const std::size_t n = std::strlen(prefix);
    for (std::size_t p = 0; p + n <= scopes.size(); ++p) {
        if (p > 0 && scopes[p - 1] != ' ' && scopes[p - 1] != '\t' && scopes[p - 1] != '\r' && scopes[p - 1] != '\n')
            continue;
        bool same = true;
        for (std::size_t i = 0; i < n && same; ++i)
            same = std::tolower(static_cast<unsigned char>(scopes[p + i])) == prefix[i];
        if (!same)
            continue;
        std::size_t e = scopes.find_first_of(" \t\r\n", p + n);
        const std::string raw = scopes.substr(p + n, e == std::string::npos ? std::string::npos : e - p - n);
        auto hex = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '%' && i + 2 < raw.size() && hex(raw[i + 1]) >= 0 && hex(raw[i + 2]) >= 0) {
                value += static_cast<char>(hex(raw[i + 1]) * 16 + hex(raw[i + 2]));
                i += 2;
            } else {
                value += raw[i];
            }
        }
        return;
    }
}

const char* kProbe =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
    "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
    "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">"
    "<s:Header><a:MessageID>%s</a:MessageID>"
    "<a:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</a:To>"
    "<a:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</a:Action></s:Header>"
    "<s:Body><d:Probe><d:Types>dn:NetworkVideoTransmitter</d:Types></d:Probe></s:Body></s:Envelope>";

} // namespace

std::function<std::vector<std::string>()> SearchDev::s_localAddresses = host_addresses;
std::string SearchDev::s_probeAddress = "239.255.255.250";
int SearchDev::s_probePort = 3702;

SearchDev::~SearchDev()
{
    for (auto* r : m_results)
        delete r;
    zt_onvif::log_print(zt::kLogDebug, "~SearchDev() ");
}

std::shared_ptr<SearchDev> SearchDev::start_Search(const ZTNetSearchDevParam& param, int connect, int send, int receive)
{
    std::shared_ptr<SearchDev> self(new SearchDev);
    self->m_self = self;
    if (connect && send && receive) {
        self->m_connect = connect;
        self->m_send = send;
        self->m_receive = receive;
    }
    self->m_callback = param.callback;
    self->m_user = param.user;
    hl::main_service().post([self] { self->set_params(); });
    return self;
}

void SearchDev::stop_Search(std::shared_ptr<SearchDev>& owner)
{
    if (!owner)
        return;
    std::shared_ptr<SearchDev> self = std::move(owner);
    // Wait for the stop on the I/O thread, so no result follows the return.
    hl::run_and_wait(hl::main_service(), [self] { self->stop(); });
}

void SearchDev::stop()
{
    m_callback = nullptr;
    zt_onvif::log_print(zt::kLogDebug, "stop ");
}

void SearchDev::set_params()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> addrs = s_localAddresses ? s_localAddresses() : std::vector<std::string>();
    if (addrs.empty())
        addrs.push_back("0.0.0.0");
    auto self = shared_from_this();
    for (const auto& a : addrs) {
        try {
            hl::thread::run([self, a] { self->search_Work(a); }, 1048576);
            ++m_active;
        } catch (const std::exception&) {
        }
    }
    if (m_active == 0)
        hl::main_service().post([self] { self->calldata(); });
    zt_onvif::log_print(zt::kLogDebug, "fff ");
}

void SearchDev::search_Work(const std::string& address)
{
    std::vector<SearchDevRsp*> found;
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    bool sent = false;
    if (fd >= 0) {
        in_addr iface{};
        inet_pton(AF_INET, address.c_str(), &iface);
        setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &iface, sizeof iface);
        unsigned char ttl = 4;
        setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr = iface;
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        char msg[2048];
        int n = std::snprintf(msg, sizeof msg, kProbe, random_urn().c_str());
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(s_probePort));
        inet_pton(AF_INET, s_probeAddress.c_str(), &to.sin_addr);
        timeval tv{m_send, 0};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        sent = ::sendto(fd, msg, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) == n;
    }
    while (sent) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(scaled_ms(static_cast<uint32_t>(m_receive) * 1000))) <= 0)
            break;
        std::vector<char> buf(65536);
        ssize_t n = ::recv(fd, buf.data(), buf.size() - 1, 0);
        if (n <= 0)
            break;
        zt_onvif::log_print(zt::kLogDebug, "eee ");
        std::unique_ptr<SearchDevRsp> rsp(new SearchDevRsp{});
        if (parse_match(std::string(buf.data(), static_cast<std::size_t>(n)), *rsp))
            found.push_back(rsp.release());
    }
    if (fd >= 0)
        ::close(fd);
    bool last;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results.insert(m_results.end(), found.begin(), found.end());
        last = --m_active == 0;
        log_write("ZTOnvifLog", "BroadcastStatus", "search dev num:%d \n", static_cast<int>(m_results.size()));
    }
    if (last) {
        auto self = shared_from_this();
        hl::main_service().post([self] { self->calldata(); });
    }
}

void SearchDev::calldata()
{
    std::vector<SearchDevRsp*> results;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        results.swap(m_results);
    }
    for (auto* r : results) {
        if (m_callback)
            m_callback(r, m_user);
        delete r;
    }
    if (m_callback)
        m_callback(nullptr, m_user);
}

bool SearchDev::nvc_get_ip_port(std::string xaddrs, std::string& ip, int& port)
{
    std::size_t p = strcasestr_lower(xaddrs, "http://");
    if (p == std::string::npos)
        return false;
    std::string first = xaddrs.substr(p + 7);
    std::size_t ws = first.find_first_of(" \t\r\n");
    if (ws != std::string::npos)
        first.resize(ws);
    std::size_t slash = first.find('/');
    if (slash == std::string::npos)
        return false;
    std::string hostport = first.substr(0, slash);
    std::size_t colon = hostport.find(':');
    if (colon != std::string::npos) {
        ip = hostport.substr(0, colon).substr(0, 15);
        port = std::atoi(hostport.substr(hostport.rfind(':') + 1).c_str());
    } else {
        ip = hostport.substr(0, 15);
        port = 80;
    }
    return true;
}

bool SearchDev::parse_match(const std::string& xml, SearchDevRsp& out)
{
    std::memset(&out, 0, sizeof out);
    // Any host on the network can answer a search: the reader bounds its depth.
    if (xml.size() > kMaxXmlBytes)
        return false;
    std::vector<char> text(xml.begin(), xml.end());
    text.push_back('\0');
    rapidxml::xml_document<> doc;
    try {
        doc.parse<0>(text.data());
    } catch (const rapidxml::parse_error&) {
        return false;
    }
    auto* env = doc.first_node();
    auto* match = child(child(child(env, "Body"), "ProbeMatches"), "ProbeMatch");
    if (!match)
        return false;
    std::string ip;
    int port = 80;
    if (auto* x = child(match, "XAddrs"))
        nvc_get_ip_port(x->value(), ip, port);
    copy_field(out.ip, 16, ip);
    out.media_port = port;
    out.web_port = port;
    if (auto* addr = child(child(match, "EndpointReference"), "Address")) {
        std::string a = addr->value();
        std::size_t dash = a.rfind('-');
        if (dash != std::string::npos && a.size() >= dash + 13) {
            std::string h = a.substr(dash + 1, 12), mac;
            for (int i = 0; i < 6; ++i)
                mac += (i ? "-" : "") + h.substr(2 * i, 2);
            copy_field(out.mac, sizeof out.mac, mac);
        }
    }
    std::string scopes, original;
    if (auto* s = child(match, "Scopes"))
        original = s->value();
    scopes = original;
    for (char& c : scopes)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    std::string v, name;
    bool hasVendor = scope_item(scopes, "vender", 35, v);
    if (hasVendor)
        copy_field(out.device_name, sizeof out.device_name, v);
    if (scope_item(scopes, "name", 32, name)) {
        // The name as the camera spells it: its case, its escaped blanks.
        std::string shown;
        named_scope(original, "onvif://www.onvif.org/name/", shown);
        copy_field(out.onvif_name, sizeof out.onvif_name, shown.empty() ? name : shown);
    }
    if (scope_item(scopes, "hardware", 35, v))
        copy_field(out.hardware, sizeof out.hardware, v);
    bool maker = name.compare(0, 6, "zentor") == 0;
    if (maker) {
        if (scope_item(scopes, "software", 35, v))
            copy_field(out.firmware, sizeof out.firmware, v);
        if (scope_item(scopes, "devicetype", 27, v))
            copy_field(out.device_type, sizeof out.device_type, v);
        if (scope_item(scopes, "mediaport", 4, v))
            out.media_port = std::atoi(v.c_str());
        if (scope_item(scopes, "gateway", 15, v))
            copy_field(out.gateway, sizeof out.gateway, v);
        if (scope_item(scopes, "netmask", 15, v))
            copy_field(out.netmask, sizeof out.netmask, v);
        if (scope_item(scopes, "netdns", 15, v))
            copy_field(out.dns1, sizeof out.dns1, v);
    }
    if (!hasVendor) {
        out.no_vendor = 1;
        if (name.find("hikvision") != std::string::npos) {
            copy_field(out.device_name, sizeof out.device_name, "HIK-IPC");
            out.is_hikvision = 1;
        } else if (!maker) {
            copy_field(out.device_name, sizeof out.device_name, "IPC");
        } else {
            copy_field(out.device_name, sizeof out.device_name, "Private");
        }
    }
    out.channels = 1;
    return out.ip[0] != 0;
}
