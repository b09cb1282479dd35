// Pieces shared by the request-and-reply calls of the main socket
// (parameters, remote tests, commands, PTZ, record search): the payload of
// an input that leads with its own length, the wait for one reply, and the
// versioned copy of a device record into the caller's size.
#pragma once
#include "conn/dev_connection.h"
#include "private_proto/msg_head.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ztnet {

// A default wait of the SDK (shortened in tests); a time-out the caller
// gave is used as given.
uint32_t default_wait_ms(uint32_t given, uint32_t fallback);

// u32 L, then the L bytes of the input counted from its own first u32;
// empty without input. false when L cannot hold itself or is absurd.
bool length_led_payload(const void* input, std::vector<uint8_t>& out);

// One request on the main socket and its reply; null when nothing came
// back in time (or the send failed).
std::unique_ptr<MsgBuf> request_reply(DevConnection& c, uint16_t type, uint16_t sub, const void* payload,
                                      uint32_t size, uint32_t timeout_ms, uint32_t* seq_out = nullptr);

// A device record of R bytes as the caller's version of `size` bytes:
// widened with zeros or cut, its first u32 set to `size` (or kept at R when
// keep_device_size). `out` is resized to `size`.
void versioned_copy(const uint8_t* rec, uint32_t R, uint32_t size, bool keep_device_size, std::vector<uint8_t>& out);

// The result of a synchronous binary call: 1 done, 2 refused for lack of
// rights, 0 anything else.
inline int32_t ack_result(uint16_t ack) { return ack == 0 ? 1 : ack == 50 ? 2 : 0; }

} // namespace ztnet
