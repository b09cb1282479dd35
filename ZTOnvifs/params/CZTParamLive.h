// On-screen texts of a channel (parameter type 573, ZTNetNew_SoleLivingset_t,
// 1552 bytes): the channel name and the date and time, positions in pixels
// of a reference frame (704 x 576).
#pragma once

#include "params/CZTParamBase.h"

class tt__OSDConfiguration;

class CZTParamLive : public CZTParamBase {
public:
    static constexpr uint32_t kRecordSize = 1552;
    CZTParamLive(int width, int height) : m_width(width), m_height(height) {}
    bool QueryParam(const ZTNetQueryParamParam* param) override;
    bool SetParam(const ZTNetSetParamParam* param) override;

    static const char* get_dateMode(unsigned mode);
    static const char* get_timeMode(unsigned mode);

private:
    bool GetOSDOptions(uint8_t* rec);
    bool GetOSD(uint8_t* rec);
    void filldata(tt__OSDConfiguration* const* osds, std::size_t count, uint8_t* rec);
    bool add_OSD(int x, int y, int fontSize, const char* dateFormat, const char* timeFormat, const std::string& text);
    bool set_OSD(tt__OSDConfiguration* osd);
    bool remove_OSD(const std::string& token);
    void to_record(float x, float y, uint8_t* rec, std::size_t off) const;
    void to_device(int X, int Y, float& x, float& y) const;

    int32_t m_width, m_height;
};
