#include "params/CZTParamLive.h"

#include "params/param_call.h"
#include "soapMedia2BindingProxy.h"
#include "soapMediaBindingProxy.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {
enum : std::size_t {
    kChnNamePos = 8, kDateTimePos = 12, kChnName = 16, kShowChnName = 56, kShowDateTime = 57, kModes = 58,
    kOsdContent = 264,
};
const char* const kDateFormats[] = {"MM/dd/yyyy", "yyyy-MM-dd", "dd/MM/yyyy", "yyyy/MM/dd"};
const char* const kTimeFormats[] = {"HH:mm:ss", "hh:mm:ss tt"};

bool is_type(const tt__OSDConfiguration* o, const char* type)
{
    return o && o->TextString && o->TextString->Type == type;
}

bool is_date_time(const tt__OSDConfiguration* o) { return is_type(o, "DateAndTime"); }

// A plain text is the channel name unless its extension says otherwise.
bool is_channel_name(const tt__OSDConfiguration* o)
{
    if (!is_type(o, "Plain"))
        return false;
    const auto& ext = o->TextString->Extension;
    if (ext.empty() || !ext[0] || !*ext[0])
        return true;
    std::string text = ext[0];
    std::size_t p = text.find("ChannelName");
    return p != std::string::npos && text.find("true", p) != std::string::npos;
}

template <class V>
int have(const V& osds, bool (*pred)(const tt__OSDConfiguration*))
{
    for (std::size_t i = 0; i < osds.size(); ++i)
        if (pred(osds[i]))
            return static_cast<int>(i);
    return -1;
}
} // namespace

const char* CZTParamLive::get_dateMode(unsigned mode) { return mode < 4 ? kDateFormats[mode] : kDateFormats[0]; }
const char* CZTParamLive::get_timeMode(unsigned mode) { return mode < 2 ? kTimeFormats[mode] : kTimeFormats[0]; }

void CZTParamLive::to_record(float x, float y, uint8_t* rec, std::size_t off) const
{
    // Rounded: cut toward zero, a text moved up a pixel with every save.
    double X = m_width * (x + 1.0) * 0.5, Y = m_height * (1.0 - y) * 0.5;
    put_u16(rec, off, static_cast<unsigned>(static_cast<int16_t>(std::lround(X))));
    put_u16(rec, off + 2, static_cast<unsigned>(static_cast<int16_t>(std::lround(Y))));
}

void CZTParamLive::to_device(int X, int Y, float& x, float& y) const
{
    int hw = m_width / 2, hh = m_height / 2;
    x = static_cast<float>(X - hw) / static_cast<float>(hw);
    y = -static_cast<float>(Y - hh) / static_cast<float>(hh);
}

bool CZTParamLive::GetOSDOptions(uint8_t* rec)
{
    std::vector<std::string> formats;
    if (m_media2) {
        param_client<Media2BindingProxy> m(*this);
        _tr2__GetOSDOptions req;
        req.ConfigurationToken = source_configuration_token();
        _tr2__GetOSDOptionsResponse resp;
        if (m->GetOSDOptions(m_url.c_str(), nullptr, &req, resp) != SOAP_OK)
            return false;
        if (resp.OSDOptions && resp.OSDOptions->TextOption)
            formats = resp.OSDOptions->TextOption->DateFormat;
    } else {
        param_client<MediaBindingProxy> m(*this);
        _trt__GetOSDOptions req;
        req.ConfigurationToken = source_configuration_token();
        _trt__GetOSDOptionsResponse resp;
        if (m->GetOSDOptions(m_url.c_str(), nullptr, &req, resp) != SOAP_OK)
            return false;
        if (resp.OSDOptions && resp.OSDOptions->TextOption)
            formats = resp.OSDOptions->TextOption->DateFormat;
    }
    for (std::size_t i = 0; i < formats.size() && i < 11; ++i)
        put_text(rec, kOsdContent + 64 * i, 64, formats[i]);
    return true;
}

void CZTParamLive::filldata(tt__OSDConfiguration* const* osds, std::size_t count, uint8_t* rec)
{
    for (std::size_t i = 0; i < count; ++i) {
        const tt__OSDConfiguration* o = osds[i];
        if (!o || !o->TextString || o->TextString->Type.empty())
            continue;
        const tt__Vector* pos = o->Position ? o->Position->Pos : nullptr;
        bool coords = pos && pos->x && pos->y;
        if (is_date_time(o)) {
            unsigned modes = rec[kModes];
            if (o->TextString->DateFormat)
                for (unsigned d = 0; d < 4; ++d)
                    if (*o->TextString->DateFormat == kDateFormats[d])
                        modes = (modes & 0x0F) | (d << 4);
            bool tt = o->TextString->TimeFormat && o->TextString->TimeFormat->find("tt") != std::string::npos;
            modes = (modes & 0xF0) | (tt ? 1u : 0u);
            rec[kModes] = static_cast<uint8_t>(modes);
            if (coords)
                to_record(*pos->x, *pos->y, rec, kDateTimePos);
            rec[kShowDateTime] = 1;
        } else if (is_channel_name(o)) {
            rec[kShowChnName] = 1;
            if (coords) {
                to_record(*pos->x, *pos->y, rec, kChnNamePos);
                if (o->TextString->PlainText)
                    put_text(rec, kChnName, 40, *o->TextString->PlainText);
            }
        }
    }
}

bool CZTParamLive::GetOSD(uint8_t* rec)
{
    if (m_media2) {
        param_client<Media2BindingProxy> m(*this);
        _tr2__GetOSDs req;
        std::string token = source_configuration_token();
        req.ConfigurationToken = &token;
        _tr2__GetOSDsResponse resp;
        if (m->GetOSDs(m_url.c_str(), nullptr, &req, resp) != SOAP_OK)
            return false;
        filldata(resp.OSDs.data(), resp.OSDs.size(), rec);
        return true;
    }
    param_client<MediaBindingProxy> m(*this);
    _trt__GetOSDs req;
    std::string token = source_configuration_token();
    req.ConfigurationToken = &token;
    _trt__GetOSDsResponse resp;
    if (m->GetOSDs(m_url.c_str(), nullptr, &req, resp) != SOAP_OK)
        return false;
    filldata(resp.OSDs.data(), resp.OSDs.size(), rec);
    return true;
}

bool CZTParamLive::QueryParam(const ZTNetQueryParamParam* param)
{
    uint8_t rec[kRecordSize] = {0};
    put_u32(rec, 0, kRecordSize);
    if (!GetOSDOptions(rec) || !GetOSD(rec))
        return false;
    deliver_list(param, rec);
    return true;
}

bool CZTParamLive::add_OSD(int X, int Y, int fontSize, const char* dateFormat, const char* timeFormat,
                           const std::string& text)
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    int r1 = std::rand(), r2 = std::rand();
    char token[32];
    std::snprintf(token, sizeof token, "osdtoken_%d", r1 % 10000 + r2 % 1000 + 300);
    tt__OSDConfiguration osd;
    osd.token = token;
    osd.VideoSourceConfigurationToken.__item = source_configuration_token();
    osd.Type = "Text";
    tt__OSDPosConfiguration position;
    tt__Vector pos;
    float x, y;
    to_device(X, Y, x, y);
    pos.x = &x;
    pos.y = &y;
    position.Type = "Custom";
    position.Pos = &pos;
    osd.Position = &position;
    tt__OSDTextConfiguration ts;
    std::string df = dateFormat ? dateFormat : "", tf = timeFormat ? timeFormat : "", plain = text;
    if (!df.empty()) {
        ts.Type = "DateAndTime";
        ts.DateFormat = &df;
        ts.TimeFormat = &tf;
    } else {
        ts.Type = "Plain";
        ts.PlainText = &plain;
    }
    ts.FontSize = &fontSize;
    osd.TextString = &ts;
    param_client<MediaBindingProxy> m(*this);
    _trt__CreateOSD req;
    req.OSD = &osd;
    _trt__CreateOSDResponse resp;
    return m->CreateOSD(m_url.c_str(), nullptr, &req, resp) == SOAP_OK;
}

bool CZTParamLive::set_OSD(tt__OSDConfiguration* osd)
{
    param_client<MediaBindingProxy> m(*this);
    _trt__SetOSD req;
    req.OSD = osd;
    _trt__SetOSDResponse resp;
    return m->SetOSD(m_url.c_str(), nullptr, &req, resp) == SOAP_OK;
}

bool CZTParamLive::remove_OSD(const std::string& token)
{
    param_client<MediaBindingProxy> m(*this);
    _trt__DeleteOSD req;
    req.OSDToken = token;
    _trt__DeleteOSDResponse resp;
    return m->DeleteOSD(m_url.c_str(), nullptr, &req, resp) == SOAP_OK;
}

bool CZTParamLive::SetParam(const ZTNetSetParamParam* param)
{
    if (!param || !param->list || param->list_count == 0)
        return false;
    const uint8_t* rec = static_cast<const uint8_t*>(param->list);
    param_client<MediaBindingProxy> m(*this);
    _trt__GetOSDs req;
    std::string token = source_configuration_token();
    req.ConfigurationToken = &token;
    _trt__GetOSDsResponse resp;
    if (m->GetOSDs(m_url.c_str(), nullptr, &req, resp) != SOAP_OK)
        return false;
    // A changed text needs a position: one without gets a custom one.
    tt__OSDPosConfiguration newPosition;
    tt__Vector newPos;
    float px = 0, py = 0;
    auto place = [&](tt__OSDConfiguration* o, int X, int Y) {
        if (!o->Position) {
            newPosition.Type = "Custom";
            o->Position = &newPosition;
        }
        if (!o->Position->Pos || !o->Position->Pos->x || !o->Position->Pos->y) {
            o->Position->Type = "Custom";
            o->Position->Pos = &newPos;
        }
        float x, y;
        to_device(X, Y, x, y);
        if (o->Position->Pos == &newPos) {
            px = x;
            py = y;
            newPos.x = &px;
            newPos.y = &py;
        } else {
            *o->Position->Pos->x = x;
            *o->Position->Pos->y = y;
        }
    };
    int dt = have(resp.OSDs, is_date_time);
    if (rec[kShowDateTime] == 1) {
        const char* df = get_dateMode(rec[kModes] >> 4);
        const char* tf = get_timeMode(rec[kModes] & 0x0F);
        int X = get_u16(rec, kDateTimePos), Y = get_u16(rec, kDateTimePos + 2);
        if (dt < 0) {
            if (!add_OSD(X, Y, 32, df, tf, std::string()))
                return false;
        } else {
            tt__OSDConfiguration* o = resp.OSDs[static_cast<std::size_t>(dt)];
            std::string dfs = df, tfs = tf;
            int size = 32;
            o->TextString->DateFormat = &dfs;
            o->TextString->TimeFormat = &tfs;
            o->TextString->FontSize = &size;
            place(o, X, Y);
            if (!set_OSD(o))
                return false;
        }
    } else if (dt >= 0 && !remove_OSD(resp.OSDs[static_cast<std::size_t>(dt)]->token)) {
        return false;
    }
    int cn = have(resp.OSDs, is_channel_name);
    std::string name = get_text(rec, kChnName, 40);
    if (rec[kShowChnName] == 1) {
        int X = get_u16(rec, kChnNamePos), Y = get_u16(rec, kChnNamePos + 2);
        if (cn < 0)
            return add_OSD(X, Y, 32, nullptr, nullptr, name);
        tt__OSDConfiguration* o = resp.OSDs[static_cast<std::size_t>(cn)];
        o->TextString->PlainText = &name;
        place(o, X, Y);
        return set_OSD(o);
    }
    if (cn < 0)
        return true;
    return remove_OSD(resp.OSDs[static_cast<std::size_t>(cn)]->token);
}
