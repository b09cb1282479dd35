// The two ability reads the record search and the remote playback make of a
// logged-in device: whether it lists recordings in the newer 48-byte form,
// and whether it plays backwards.
#pragma once

class CZTDevice;

namespace ztbackend {

// HTTP-API logins: the device's "support_playback_new_rec_detail";
// otherwise bit 7 of the login reply's "ControlBit2".
bool supports_new_record_search(CZTDevice& device);
// Bit 1 of "ControlBit2"; never after an HTTP-API login.
bool supports_reverse_playback(CZTDevice& device);

} // namespace ztbackend
