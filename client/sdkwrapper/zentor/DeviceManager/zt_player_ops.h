// The player-side requests of the maker's backend: their JSON words turned
// into the player's records, apart from the session they act on.
#pragma once

#include "ZTPlay.h"
#include "zt_fisheye.h"

#include <cstdint>
#include <string>

namespace ztbackend {

// 0 with the record filled, -3 for a text that is not JSON or an unknown word.
int fisheye_mouse_request(const char* json, _FISH_CONTROL_REQ_S_& out);
int fisheye_ptz_request(const char* json, _FISH_CONTROL_REQ_S_& out);
// 0 with the mode (any other word is the full window), -3 for a text that is not JSON.
int proportion_mode(const char* json, int& mode);
// Open results of ZTPlayNewOpenPlayFileListExV1 as the backend reports them.
int file_open_result(int player_result);
// "%04d-%02d-%02d %02d:%02d:%02d" of a time in microseconds, rounded to the second, UTC.
std::string utc_text(uint64_t us);
// The view area of a fraction rectangle on a picture: left, right, top, bottom.
void view_area(const zt_rect& fraction, int width, int height, int out[4]);

} // namespace ztbackend
