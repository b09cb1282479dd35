// Camera image settings, page 587: one 104-byte image record per channel;
// the camera-mode form (712) holds three image blocks per channel, one per
// camera mode, and the mode in force.
#pragma once

#include "crecordpage.h"

class ImgCtrl : public parampage::CRecordPage {
public:
    ImgCtrl();
    std::string QueryAll(bool defaults) override { return CRecordPage::QueryAll(defaults); }
    std::string QueryAll(std::string data) override;
    std::string QueryOne(int channel) override;
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override;

protected:
    void StructToJson(int i) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;

private:
    void CamModeStructToJson(int i);
    int saveImage(const Json::Value& v);
    int saveCamMode(const Json::Value& v);
    std::map<const void*, parampage::Records> m_camModes;
};
