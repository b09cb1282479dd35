// Helpers of the HTTP client tests: the SDK's I/O services started once per
// test program, a client for a loopback endpoint, a request, the blocking and
// the asynchronous call with their outcome.
#pragma once

#include "HttpAPI/Net/src/zt_net_stream.h"
#include "HttpAPI/zt_http_client/zt_http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>

namespace zt_http_test {

// googletest runs SetUp once before the first test, so the services already run when a test makes
// a client.
struct pool_env : testing::Environment {
    void SetUp() override { zt_net_init(nullptr); }
};
// Being inline, the variable is one object however many sources include the header, so a test
// program registers one environment. googletest owns and deletes it.
inline testing::Environment* const pool_env_registered = testing::AddGlobalTestEnvironment(new pool_env);

// Stays at unknown_err until a callback fills it in.
struct outcome {
    zt::http_err result = zt::http_err::unknown_err;
    zt::http_reply reply;
};

// Keeps the number and drops the error category, so it only fits codes whose value is an http_err.
inline zt::http_err as_err(const boost::system::error_code& ec) { return static_cast<zt::http_err>(ec.value()); }

inline std::shared_ptr<zt::http_client> make_client(const std::string& host, int port, const std::string& user = "",
                                                    const std::string& pw = "", bool post = true)
{
    auto c = post ? zt::zt_http_client_create() : zt::zt_http_client_create_empty_body();
    zt::login_param lp;
    lp.address = host;
    lp.port = static_cast<uint32_t>(port);
    lp.user = user;
    lp.password = pw;
    c->set_login_param(std::move(lp));
    return c;
}

inline zt::client_info request(const std::string& target,
                               const std::string& body = "{\"version\":\"1.0\",\"data\":{}}", bool https = false)
{
    zt::client_info i;
    i.target = target;
    i.body = body;
    i.https = https ? 1 : 0;
    return i;
}

inline outcome sync_post(zt::http_client& c, zt::client_info&& info, bool reset = false)
{
    // The callback writes into this local by reference, which relies on post() running it before
    // returning.
    outcome o;
    c.post(std::move(info),
           [&](const boost::system::error_code& r, const boost::system::error_code&, const zt::http_reply& rep) {
               o.result = as_err(r);
               o.reply = rep;
           },
           reset);
    return o;
}

// The first answer, or unknown_err when none came within wait_s.
inline outcome async_post(zt::http_client& c, zt::client_info&& info, int wait_s = 60)
{
    // Shared ownership keeps the promise and counter alive for a callback that comes after the
    // wait has timed out and this frame is gone.
    auto p = std::make_shared<std::promise<outcome>>();
    auto calls = std::make_shared<std::atomic<int>>(0);
    c.async_post(std::move(info), [p, calls](const boost::system::error_code& r, const boost::system::error_code&,
                                             const zt::http_reply& rep) {
        // A second set_value would throw std::future_error, so later calls are only counted.
        if (++*calls == 1)
            p->set_value(outcome{as_err(r), rep});
    });
    auto f = p->get_future();
    if (f.wait_for(std::chrono::seconds(wait_s)) != std::future_status::ready)
        return outcome{};
    return f.get();
}

inline std::string reply_200(const std::string& body, bool close = false)
{
    // For "{}" with close set this gives Content-Length: 2, the Connection line, a blank line and
    // the body.
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           (close ? "Connection: close\r\n" : "") + "\r\n" + body;
}

} // namespace zt_http_test
