// Face, human and cross-counting detection, pages 706, 705 and 707: one
// 440-byte record layout per channel that the three pages share, each
// showing and writing only its own members and its split of the segments.
#pragma once

#include "crecordpage.h"

class SmartDetect : public parampage::CRecordPage {
public:
    SmartDetect(int type, parampage::Table table);
};

class FaceDetection : public SmartDetect {
public:
    FaceDetection();
    // The factory defaults of the parameter type named by "defaultKind"
    // (the frontal and multi-angle modes' limits), read as this layout.
    std::string QueryAll(std::string data) override;
    using SmartDetect::QueryAll;
};

class HumanDetection : public SmartDetect {
public:
    HumanDetection();
};

class PeopleCrossCounting : public SmartDetect {
public:
    PeopleCrossCounting();
};
