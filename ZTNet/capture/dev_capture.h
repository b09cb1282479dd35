// The context of one snapshot: its own side socket for the private
// protocol, its own HTTP client for the device HTTP API, the target file.
#pragma once
#include "conn/session_host.h"
#include "conn/side_socket.h"
#include "HttpAPI/zt_http_client/zt_http_client.h"

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>

class DevCapture {
public:
    DevCapture(SessionHost& c, const char* use = "capture");
    ~DevCapture();
    DevCapture(const DevCapture&) = delete;
    DevCapture& operator=(const DevCapture&) = delete;

    // One API request of the connection's HTTP session (cookie and CSRF
    // token); true when a 200 reply with a non-empty body arrived, the body
    // then in `reply`. Fills in https; the caller sets target and body.
    bool HttpAPIRequest(zt::client_info&& request, std::string& reply);

    SessionHost* conn;
    uint8_t picture_info[24] = {}; // the reply's picture head; first u32 the length
    SideSocket side;
    char path[260] = {};
    std::shared_ptr<zt::http_client> http;
};

// Receives the announced picture from the side socket, whole, then writes
// it to the path (created or truncated). false on a short receive (nothing
// written) or a failed write.
bool zt_capture_recv_to_file(DevCapture& cap);
// Creates or truncates path and writes n bytes; true when all were written.
bool write_file(const char* path, const void* data, size_t n);
// Parses text with a reader of the builder; false (err describing why) on a
// parse error.
// Base64 up to the first "=" or character outside the alphabet.
std::string decode_base64_prefix(const std::string& text);
