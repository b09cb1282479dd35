// The recorder's local video outputs, page 807: one 1216-byte record for the
// device with per-output resolution, sequence layout, dwell time,
// transparency, the window-to-channel assignment and the spot outputs.
#pragma once

#include "cstructpage.h"

class VideoOutput : public parampage::CStructPage {
public:
    VideoOutput();

protected:
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
