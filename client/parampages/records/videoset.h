// Picture colours, page 508: one 96-byte record per channel with a day and a
// night colour set. The live view's colour controls use the one-channel
// operations, which work on a single-channel record of their own.
#pragma once

#include "crecordpage.h"

class VideoSet : public parampage::CRecordPage {
public:
    VideoSet();
    std::string QueryOne(int channel) override;
    int SaveOne(int channel, std::string data) override;
    void forgetDevice(const void* key) override;

protected:
    void StructToJson(int i) override;

private:
    std::map<const void*, parampage::Record> m_single;
};
