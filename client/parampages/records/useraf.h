// Focus settings, page 714: one 32-byte record per channel; the one-channel
// operations work on a single-channel record of their own.
#pragma once

#include "crecordpage.h"

class UserAF : public parampage::CRecordPage {
public:
    UserAF();
    std::string QueryAll(bool) override;
    std::string QueryOne(int channel) override;
    int SaveOne(int channel, std::string data) override;
    void forgetDevice(const void* key) override;

protected:
    void StructToJson(int i) override;

private:
    std::map<const void*, parampage::Record> m_single;
};
