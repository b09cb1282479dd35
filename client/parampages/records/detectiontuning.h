// The tuning values of the device's analysis algorithms, one record per
// channel without linkage: intrusion detection (725), the red mantle
// detector (726) and one edition's face detection parameters (817).
#pragma once

#include "crecordpage.h"

class IntrusionDetection : public parampage::CRecordPage {
public:
    IntrusionDetection();
    static double Round(double value, short digits) { return parampage::roundTo(value, digits); }
};

class RedMantleDetection : public parampage::CRecordPage {
public:
    RedMantleDetection();
    static double Round(double value, short digits) { return parampage::roundTo(value, digits); }
};

// Has no factory defaults: a request for them answers the current values.
class DorvaneFD : public parampage::CRecordPage {
public:
    DorvaneFD();
    std::string QueryAll(bool defaults) override;
    using CRecordPage::QueryAll;

protected:
    void StructToJson(int i) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
