// Third (mobile) stream encoding, page 572; on devices with third-stream
// areas (bit 4 of "PageControl") page 704 with the 160-byte area record.
#pragma once

#include "streamencode.h"

class MobileEncode : public parampage::StreamEncodePage {
public:
    MobileEncode();
    std::string QueryAll(bool defaults) override;
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override;

private:
    void StructToJson_Area(int i);
    // The area list and the mode of the last query, per device.
    std::map<const void*, parampage::Records> m_areas;
    std::map<const void*, int> m_areaMode;
    std::vector<parampage::Field> m_areaFields;
};
