// Flood light, page 838: one 624-byte record per channel, the light's
// mode, week schedule, detection area, siren and red-blue light.
#pragma once

#include "crecordpage.h"

class FloodLight : public parampage::CRecordPage {
public:
    FloodLight();

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
