// The record configuration, page 519: an 8-byte device-wide header (record
// mode, file length, pre-recording, redundancy) before one 116-byte record per
// channel. A save takes the device-wide values from the element of the
// channel the caller had on screen ("curCh") and sends the header and every
// cached record.
#pragma once

#include "crecordpage.h"

#include <map>

class RecConfig : public parampage::CRecordPage {
public:
    RecConfig();
    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int) override { return "err"; }
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override;

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;

private:
    std::map<const void*, parampage::Record> m_head;
};
