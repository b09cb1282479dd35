// Stand-in for the vendor's P2P id exchange service: an HTTPS server on
// 127.0.0.1 answering "GET /v1/exchange?uid=ID" with {"id": real id} for the
// ids it knows. Its certificate (one per process, for the address
// 127.0.0.1 only) is written to caFile(): a client trusts it through
// OpenSSL's SSL_CERT_FILE. Every request target is logged as received.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zt_fake {

class ExchangeServer {
public:
    ExchangeServer();
    ~ExchangeServer();
    ExchangeServer(const ExchangeServer&) = delete;
    ExchangeServer& operator=(const ExchangeServer&) = delete;

    uint16_t port() const;
    // "https://127.0.0.1:<port>".
    std::string origin() const;
    // The PEM file of the process's exchange certificate.
    static std::string caFile();

    // The real id answered for a typed one (decoded from the query).
    void map(const std::string& uid, const std::string& realId);
    // Reads requests but answers none (a hanging service).
    void setSilent(bool silent);
    // Request targets in arrival order, as sent (still percent-encoded).
    std::vector<std::string> targets() const;

private:
    struct State;
    std::shared_ptr<State> s_;
};

} // namespace zt_fake
