/*
 * Runs a small TLS server on a loopback port, with one thread that accepts and answers connections
 * one after another. The object and its thread share a State: the test changes the id table and
 * the silent flag while the thread serves, and reads back the logged targets. The certificate is
 * made once, at first use, and serves all instances in the process.
 */
#include "exchange_server.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace zt_fake {

namespace {

// Key and certificate are held until the process ends; file is the path of the PEM copy, which
// holds the certificate without the key.
struct Identity {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    std::string file;
};

void addExt(X509* cert, int nid, const char* value)
{
    // The certificate stands as both issuer and subject, as it signs itself. X509_add_ext stores a
    // copy, so the extension is freed here.
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        throw std::runtime_error("exchange certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// One self-signed certificate per process, valid for 127.0.0.1 only.
const Identity& identity()
{
    // A static local is initialised once even when threads arrive together; if the lambda throws,
    // the next call tries again.
    static Identity id = [] {
        Identity i;
        i.key = EVP_EC_gen("P-256");
        i.cert = X509_new();
        if (!i.key || !i.cert)
            throw std::runtime_error("exchange certificate");
        // The value 2 means X.509 version 3, which extensions need.
        X509_set_version(i.cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(i.cert), long(::getpid()));
        // Valid from an hour ago, so a slightly late clock does no harm, until 24 hours from now.
        X509_gmtime_adj(X509_getm_notBefore(i.cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(i.cert), 24L * 3600);
        X509_set_pubkey(i.cert, i.key);
        X509_NAME* name = X509_get_subject_name(i.cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("exchange stand-in"),
                                   -1, -1, 0);
        X509_set_issuer_name(i.cert, name);
        // Marked as a CA so that a client given this file can take the certificate as its own
        // trust anchor.
        addExt(i.cert, NID_basic_constraints, "critical,CA:TRUE");
        addExt(i.cert, NID_subject_alt_name, "IP:127.0.0.1");
        // Signing comes last, because the signature covers all the fields set above.
        if (!X509_sign(i.cert, i.key, EVP_sha256()))
            throw std::runtime_error("exchange certificate signature");
        const char* tmp = std::getenv("TMPDIR");
        i.file = std::string(tmp && *tmp ? tmp : "/tmp") + "/zt-exchange-" + std::to_string(::getpid()) + ".pem";
        FILE* f = std::fopen(i.file.c_str(), "w");
        if (!f)
            throw std::runtime_error("exchange certificate file");
        PEM_write_X509(f, i.cert);
        std::fclose(f);
        return i;
    }();
    return id;
}

// Undoes percent-encoding: "%41b" becomes "Ab". A '%' with fewer than two characters after it is
// copied as it stands, and so is '+'.
std::string decode(const std::string& in)
{
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size()) {
            out += char(std::strtol(in.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

} // namespace

// The thread holds its own reference to this. mu guards ids and targets; stop and silent are
// atomic and read without it.
struct ExchangeServer::State {
    int fd = -1;
    uint16_t port = 0;
    SSL_CTX* ctx = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<bool> silent{false};
    std::thread thread;
    mutable std::mutex mu;
    std::map<std::string, std::string> ids;
    std::vector<std::string> targets;

    // Handles one request and closes the connection. A failed handshake leaves req empty, which
    // skips the answer and goes straight to the cleanup.
    void serveOne(int c)
    {
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, c);
        std::string req;
        if (SSL_accept(ssl) == 1) {
            char buf[2048];
            // Reads to the blank line that ends the headers, or until 16384 bytes have come; a GET
            // has no body to wait for.
            while (req.find("\r\n\r\n") == std::string::npos && req.size() < 16384) {
                const int n = SSL_read(ssl, buf, sizeof buf);
                if (n <= 0)
                    break;
                req.append(buf, size_t(n));
            }
        }
        // The target lies between the first two blanks of the request line; without both, nothing
        // is logged or answered.
        const size_t sp1 = req.find(' '), sp2 = sp1 == std::string::npos ? sp1 : req.find(' ', sp1 + 1);
        if (sp2 != std::string::npos) {
            const std::string target = req.substr(sp1 + 1, sp2 - sp1 - 1);
            std::string status = "404 Not Found", body = "{\"error\":\"unknown\"}";
            {
                // The lock ends before any answer or silent wait, so map() and targets() are not
                // held up by a slow client. Logging comes first, so unknown and unanswered
                // requests are listed too.
                std::lock_guard<std::mutex> lk(mu);
                targets.push_back(target);
                const std::string prefix = "/v1/exchange?uid=";
                if (target.compare(0, prefix.size(), prefix) == 0) {
                    // Everything after "uid=" counts as the id, any further parameters included.
                    auto it = ids.find(decode(target.substr(prefix.size())));
                    if (it != ids.end()) {
                        status = "200 OK";
                        body = "{\"id\":\"" + it->second + "\"}";
                    }
                }
            }
            if (silent.load()) {
                // Drops what the client sends until it leaves or the server stops. Other clients
                // wait meanwhile, as this is the only serving thread.
                while (!stop.load()) {
                    pollfd p{c, POLLIN, 0};
                    if (::poll(&p, 1, 100) > 0) {
                        char b[256];
                        if (SSL_read(ssl, b, sizeof b) <= 0)
                            break;
                    }
                }
            } else {
                const std::string res = "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                SSL_write(ssl, res.data(), int(res.size()));
                SSL_shutdown(ssl);
            }
        }
        // SSL_set_fd leaves the socket with the caller, so it is closed separately.
        SSL_free(ssl);
        ::close(c);
    }

    void run()
    {
        while (!stop.load()) {
            // Waits 100 ms at a time, so that stop is noticed even when no client comes.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int c = ::accept(fd, nullptr, nullptr);
            if (c >= 0)
                serveOne(c);
        }
    }
};

ExchangeServer::ExchangeServer()
    : s_(std::make_shared<State>())
{
    const Identity& id = identity();
    s_->ctx = SSL_CTX_new(TLS_server_method());
    if (!s_->ctx || SSL_CTX_use_certificate(s_->ctx, id.cert) != 1 || SSL_CTX_use_PrivateKey(s_->ctx, id.key) != 1)
        throw std::runtime_error("exchange TLS context");
    s_->fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one and getsockname() reads it back. The socket
    // listens before the thread starts, so clients can connect once the constructor returns.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (s_->fd < 0 || ::bind(s_->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s_->fd, 8) != 0 ||
        ::getsockname(s_->fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("exchange socket");
    s_->port = ntohs(a.sin_port);
    auto s = s_;
    s_->thread = std::thread([s] { s->run(); });
}

ExchangeServer::~ExchangeServer()
{
    // The thread uses the socket and the TLS context, so both are released only after the join.
    s_->stop.store(true);
    if (s_->thread.joinable())
        s_->thread.join();
    ::close(s_->fd);
    SSL_CTX_free(s_->ctx);
}

uint16_t ExchangeServer::port() const { return s_->port; }

std::string ExchangeServer::origin() const { return "https://127.0.0.1:" + std::to_string(s_->port); }

// Makes the certificate if no server exists yet, so the path can be had before the first one.
std::string ExchangeServer::caFile() { return identity().file; }

void ExchangeServer::map(const std::string& uid, const std::string& realId)
{
    std::lock_guard<std::mutex> lk(s_->mu);
    s_->ids[uid] = realId;
}

// Looked at after a request has been read; a connection already held silent stays so when this is
// turned off.
void ExchangeServer::setSilent(bool silent) { s_->silent.store(silent); }

std::vector<std::string> ExchangeServer::targets() const
{
    std::lock_guard<std::mutex> lk(s_->mu);
    return s_->targets;
}

} // namespace zt_fake
