// Privacy masks, page 509: one 308-byte record per channel; the masks are
// rectangles or grid cells as the device's mode bits say, plus four mosaic
// rectangles.
#pragma once

#include "crecordpage.h"

class VideoCover : public parampage::CRecordPage {
public:
    VideoCover();

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
