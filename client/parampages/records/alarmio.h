// Alarm inputs, page 518 (531 on IP cameras): one 136-byte record per channel.
#pragma once

#include "crecordpage.h"

class AlarmIO : public parampage::CRecordPage {
public:
    AlarmIO();
    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int) override { return "err"; }
    int SaveAll(std::string data) override;

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;

private:
    int typeOfDevice() const;
};
