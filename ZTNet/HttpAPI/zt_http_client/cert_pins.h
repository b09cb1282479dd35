// Trust on first use for device certificates, which are self-signed: the
// first certificate seen for an address and port is kept; a later different
// one is refused.
#pragma once

#include <string>

namespace zt {
namespace cert_pins {

// Uses path for the pins from now on (loaded on the next check).
void set_file(const std::string& path);
// True when fingerprint is the one pinned for key, or when key had no pin
// yet (it is pinned now; the file is written shortly after, off the
// caller's thread). False for an empty fingerprint.
bool check(const std::string& key, const std::string& fingerprint);
// Returns once every pin made so far is in the file.
void flush();

} // namespace cert_pins
} // namespace zt
