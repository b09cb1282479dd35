// Stand-ins for the servers a connection asks for a device's address.
#include "zt_devsim/devsim.h"

#include "net.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sys/socket.h>

namespace zt_devsim {

// The lock mu guards entries and requests, which serve uses for each connection while a test calls
// the public methods. kind needs no lock because it is set before the acceptor exists and never
// changes afterwards. The acceptor stands last, so it is also the first member to be destroyed.
struct LookupServer::Impl {
    Kind kind;
    mutable std::mutex mu;
    mutable std::condition_variable cv;
    std::map<std::string, Entry> entries;
    std::vector<std::string> requests;
    std::unique_ptr<net::Acceptor> acceptor;

    void serve(int fd);
    // Hands back a copy, so serve can build its answer without holding the lock while set_entry
    // replaces the same key.
    std::optional<Entry> find(const std::string& key) const
    {
        std::lock_guard<std::mutex> lk(mu);
        auto it = entries.find(key);
        if (it == entries.end())
            return std::nullopt;
        return it->second;
    }
};

namespace {

// Reads until the request's blank line (or the buffer limit / peer close).
std::string read_request(int fd, const char* end_marker)
{
    std::string r;
    char buf[2048];
    // The whole text is searched again after each read because the end marker may be split over
    // two reads. On a close or an error the partial request is still returned, then recorded and
    // answered like a full one.
    while (r.size() < 8192 && r.find(end_marker) == std::string::npos) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        r.append(buf, size_t(n));
    }
    return r;
}

// Gives the text after the first from, up to the next to or else to the end of s. A missing from
// gives an empty string, and nothing is trimmed.
std::string between(const std::string& s, const std::string& from, const std::string& to)
{
    size_t a = s.find(from);
    if (a == std::string::npos)
        return {};
    a += from.size();
    size_t b = s.find(to, a);
    return s.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

std::string http(const std::string& status, const std::string& headers, const std::string& body)
{
    // Content-Length follows headers directly, so each header line passed in must bring its own
    // line end.
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

void LookupServer::Impl::serve(int fd)
{
    std::string req = read_request(fd, kind == Kind::Directory ? "\r\n\r\n\r\n" : "\r\n\r\n");
    {
        // The request is recorded before any answer goes out, so a client that has its answer can
        // count on requests() showing it.
        std::lock_guard<std::mutex> lk(mu);
        requests.push_back(req);
    }
    cv.notify_all();
    std::string out;
    if (kind == Kind::IdServer) {
        // "GET /queryinfo.php?DevID=<id>? HTTP/1.1" or "GET /get_info?dev_id=<id> HTTP/1.1"
        std::string line = req.substr(0, req.find("\r\n"));
        std::string id = line.find("DevID=") != std::string::npos ? between(line, "DevID=", " ")
                                                                    : between(line, "dev_id=", " ");
        // The first request form puts a question mark behind the id: "DevID=A1? HTTP/1.1" is cut
        // at the space to "A1?" and becomes "A1" here.
        if (!id.empty() && id.back() == '?')
            id.pop_back();
        if (auto e = find(id)) {
            std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<response>\r\n<DevID>" + id +
                              "</DevID>\r\n<RemoteIP>" + e->address + "</RemoteIP>\r\n<MediaPort>" +
                              std::to_string(e->port) + "</MediaPort>\r\n";
            if (!e->lan_address.empty())
                xml += "<LocalIP>" + e->lan_address + "</LocalIP>\r\n";
            xml += "</response>\r\n";
            out = http("200 OK", "Content-Type: text/xml\r\n", xml);
        } else {
            // An unknown id is still a 200 answer; just the body tells the client that the lookup
            // failed.
            out = http("200 OK", "Content-Type: text/xml\r\n", "<response><error>not found</error></response>\r\n");
        }
    } else if (kind == Kind::Directory) {
        std::string id = between(req, "ID:", "\r\n");
        if (auto e = find(id))
            out = "BMSP/0.3 200 OK\r\nID: " + id + "\r\nIP: " + e->address + "\r\nSTREAM_PORT: " +
                  std::to_string(e->port) + "\r\n\r\n";
        else
            out = "BMSP/0.3 404 Not Found\r\n\r\n";
    } else {
        std::string host = between(req, "Host: ", "\r\n");
        // The key is the host name without its port, so "cam1.test:8080" looks up "cam1.test".
        // Without a colon the whole value is used.
        std::string name = host.substr(0, host.find(':'));
        if (auto e = find(name)) {
            // Port 0 in an entry leaves the port out of the address the client is sent to.
            std::string loc = "http://" + e->address + (e->port ? ":" + std::to_string(e->port) : "") + "/";
            // The client reads at least 128 bytes, so the answer carries a body.
            out = http("302 Found", "Location: " + loc + "\r\nContent-Type: text/html\r\n",
                       "<html><body>Moved to <a href=\"" + loc + "\">" + loc + "</a></body></html>\r\n");
        } else {
            out = http("404 Not Found", "Content-Type: text/html\r\n",
                       "<html><body>No such name on this server.............................</body></html>\r\n");
        }
    }
    net::write_all(fd, out.data(), out.size());
    ::shutdown(fd, SHUT_WR);
}

LookupServer::LookupServer(Kind kind, const std::string& bind_address, uint16_t port) : d_(std::make_unique<Impl>())
{
    // kind must be set before the acceptor is made, since a connection may reach serve as soon as
    // it listens.
    d_->kind = kind;
    Impl* d = d_.get();
    d_->acceptor = std::make_unique<net::Acceptor>(bind_address, port, [d](int fd, int) { d->serve(fd); });
}

// The acceptor goes while the lock, the entries and the request list that its callback uses still
// exist.
LookupServer::~LookupServer() { d_->acceptor.reset(); }
uint16_t LookupServer::port() const { return d_->acceptor->port(); }

void LookupServer::set_entry(const std::string& key, const Entry& e)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->entries[key] = e;
}

std::vector<std::string> LookupServer::requests() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->requests;
}

bool LookupServer::wait_for_requests(size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lk(d_->mu);
    // n counts all requests since the server was made, because the list is never emptied. It
    // returns at once when enough have come already, and false when the time runs out first.
    return d_->cv.wait_for(lk, timeout, [&] { return d_->requests.size() >= n; });
}

} // namespace zt_devsim
