// The device's own snapshots, page 598: per channel timed and manual
// snapshots, their stream and intervals, the resolution and quality of alarm
// snapshots, file naming, picture size and snapshots by e-mail and FTP.
#pragma once

#include "crecordpage.h"

class CaptureSet : public parampage::CRecordPage {
public:
    CaptureSet();
    std::string QueryOne(int) override { return "err"; }
};
