// HTTP and HTTPS client of the network SDK transport.
//
// How it works
// - A client stands for one device endpoint with one set of credentials. It
//   is bound to one I/O service of the pool when created; every step of its
//   requests, and every completion callback, runs on that service's thread,
//   with one exception: a blocking post made while nothing else is in
//   progress or waiting, on an idle kept HTTP connection, runs on the
//   caller's thread, its callback included. Either way the steps of one
//   client never run at the same time.
// - Requests run one after another. A request made while another is in
//   progress waits its turn; every request gets exactly one callback.
// - A connection is kept open for the next request while the device allows
//   it, and the resolved address is cached, so repeated small API calls cost
//   one resolution, one connect and one TLS handshake.
// - A 401 is answered once per request (Basic or Digest) when the client has
//   a user name and password; a wrong password ends in generate_auth_err.
// - HTTPS: TLS 1.2 or later. Device certificates are self-signed, so instead
//   of a chain check each device's certificate is pinned on first use (see
//   zt_http_set_cert_pin_file); a changed certificate ends in cert_changed.
//
// Threads
// - set_login_param, post and stop block the caller until the service thread
//   has done the work: never call them from an I/O thread of the pool, a
//   completion callback included. (A post from a completion callback of the
//   same client ends at once in operation_fail, a stop ends the client.)
//   async_post and async_get return at once.
// - cookie and csrf_token are written by the owner between requests.
#pragma once

#include <boost/system/error_code.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zt {

enum class http_err : int {
    operation_success = 0,
    operation_fail = -1,
    unknown_err = -2,
    scheme_err = -3,
    resolve_err = -4,
    connect_err = -5,
    connect_timeout = -6,
    handshake_err = -7,
    write_err = -8,
    write_timeout = -9,
    read_err = -10,
    read_timeout = -11,
    shutdown_err = -12,
    generate_auth_err = -13,
    new_err = -14,
    app_stopped = -15,
    // The device presented another certificate than the one pinned for it.
    cert_changed = -16,
};

const boost::system::error_category& http_err_category();
boost::system::error_code make_error(http_err e);

// One request.
struct client_info {
    std::string target; // path and query, as sent in the request line
    std::string body;   // ignored by the empty-body client
    uint8_t https = 0;
    // With https: the certificate chain and the host name are checked
    // (services) instead of the per-device pin.
    uint8_t verify_peer = 0;
    int32_t connect_timeout = 0; // seconds; 0 means 5
    int32_t read_timeout = 0;    // seconds; 0 means 15
    // Text-body client: a GET that still carries the body (device API
    // requests that are reads but take their parameters as JSON).
    uint8_t get_with_body = 0;
    char debug[256] = {};        // shown in log lines and the relay prefix
};

// The endpoint and credentials of a client.
struct login_param {
    std::string address; // host name or IP address
    uint32_t port = 0;   // above 65535 every request ends in resolve_err
    std::string user;
    std::string password;
    std::string display_address; // shown in log lines instead of address
    // Byte 0: 1 when the connection goes through a P2P relay and starts with
    // the relay prefix; the other bytes are reserved, zero.
    unsigned char extension[256] = {};
};

// A reply as it came off the wire.
struct http_reply {
    unsigned status = 200;
    unsigned version = 11;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string body;

    // First value of a header field, names compared ignoring case; empty
    // when missing.
    std::string header(const std::string& name) const;
    bool has_header(const std::string& name) const;
};

// result: operation_success when a reply arrived (whatever its status), else
// the failure; cause: the underlying error (success when there is none);
// reply: the reply, or an empty 200 reply with a failure.
using http_callback = std::function<void(const boost::system::error_code& result,
                                         const boost::system::error_code& cause,
                                         const http_reply& reply)>;

class http_client {
public:
    virtual ~http_client() = default;

    // Once, before the first request, on a client that is not running yet.
    virtual void set_login_param(login_param&& param) = 0;
    // Blocks until the callback has run. reset_address drops the cached
    // resolution first. Text-body client only.
    virtual void post(client_info&& info, http_callback&& cb, bool reset_address) = 0;
    // Text-body client: POST with info.body.
    virtual void async_post(client_info&& info, http_callback&& cb) = 0;
    // Empty-body client: GET.
    virtual void async_get(client_info&& info, http_callback&& cb) = 0;
    // Ends the request in progress and every waiting one with app_stopped and
    // closes the connection. The client is not usable afterwards.
    virtual void stop() = 0;

    // Sent as "Cookie" and "X-csrftoken" when both are non-empty.
    std::string cookie;
    std::string csrf_token;
};

// A client whose requests carry a text body (POST).
std::shared_ptr<http_client> zt_http_client_create();
// A client whose requests carry no body (GET).
std::shared_ptr<http_client> zt_http_client_create_empty_body();

// Where pinned device certificates are kept: one line per "address:port"
// (a P2P device: "id:" and its device id) with the SHA-256 of the
// certificate. Without a file pins last for the process. ZTNetInit sets
// "ZTNetCertPins.txt" beside the SDK's ini.
void zt_http_set_cert_pin_file(const std::string& path);

} // namespace zt
