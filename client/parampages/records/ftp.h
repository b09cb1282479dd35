// FTP upload settings, page 549: the record and the one list entry the
// device sends with it (the upload-on-request mask), both per device.
#pragma once

#include "cstructpage.h"

class FTP : public parampage::CStructPage {
public:
    FTP();
    std::string QueryAll(bool defaults) override;
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override;

private:
    std::map<const void*, parampage::Record> m_entries;
};
