#include "device/CZTPTZ.h"

#include "soap/onvif_wrap.h"
#include "soapImagingBindingProxy.h"
#include "soapPTZBindingProxy.h"

#include <cmath>
#include <memory>

namespace {
const char* kPanTiltVelocity = "http://www.onvif.org/ver10/tptz/PanTiltSpaces/VelocityGenericSpace";
const char* kZoomMillimeter = "http://www.onvif.org/ver10/tptz/ZoomSpaces/VelocitySpaceMillimeter";

bool is_zero(float v) { return std::fabs(v) <= 0.001f; }

template <class P, class F>
bool call(const std::string& address, int port, const std::string& user, const std::string& password, F&& f)
{
    onvif_wrap<P> wrap(new P);
    wrap.set_credentials(address, port, user, password, 0);
    bool ok = f(wrap) == SOAP_OK;
    wrap.soap()->destroy();
    return ok;
}
} // namespace

void CZTPTZ::init(const std::string& url, const std::string& address, int port, const std::string& user,
                  const std::string& password, const NVC_capa_s& capa, const Profile_info_s& profile)
{
    m_url = url;
    m_address = address;
    m_port = port;
    m_user = user;
    m_password = password;
    m_capa = capa;
    m_videoSourceToken = profile.vs_source_token;
    m_profileToken = profile.token;
}

bool CZTPTZ::ContinusMove_PTZ_Operation(const ZTNet_Ptz_Speed_s* speed, bool zoomOnly)
{
    return call<PTZBindingProxy>(m_address, m_port, m_user, m_password, [&](onvif_wrap<PTZBindingProxy>& w) {
        _tptz__ContinuousMove req;
        _tptz__ContinuousMoveResponse resp;
        tt__PTZSpeed velocity;
        tt__Vector2D panTilt;
        tt__Vector1D zoom;
        std::string space = kPanTiltVelocity;
        req.ProfileToken = m_profileToken;
        panTilt.x = 0;
        panTilt.y = 0;
        zoom.x = 0;
        if (!zoomOnly) {
            panTilt.space = &space;
            if (!is_zero(speed->pan) || !is_zero(speed->tilt)) {
                panTilt.x = speed->pan;
                panTilt.y = speed->tilt;
            }
            velocity.PanTilt = &panTilt;
        }
        if (!is_zero(speed->zoom))
            zoom.x = speed->zoom;
        velocity.Zoom = &zoom;
        req.Velocity = &velocity;
        return w->ContinuousMove(m_url.c_str(), nullptr, &req, resp);
    });
}

bool CZTPTZ::stopContinusMove_PTZ_Operation()
{
    return call<PTZBindingProxy>(m_address, m_port, m_user, m_password, [&](onvif_wrap<PTZBindingProxy>& w) {
        _tptz__Stop req;
        _tptz__StopResponse resp;
        bool yes = true;
        req.ProfileToken = m_profileToken;
        req.PanTilt = &yes;
        req.Zoom = &yes;
        return w->Stop(m_url.c_str(), nullptr, &req, resp);
    });
}

std::string CZTPTZ::preset_token(unsigned number, std::map<unsigned, std::string>& tokens)
{
    auto it = tokens.find(number);
    if (it != tokens.end())
        return it->second;
    const std::string name = std::to_string(static_cast<int>(number));
    std::string token;
    call<PTZBindingProxy>(m_address, m_port, m_user, m_password, [&](onvif_wrap<PTZBindingProxy>& w) {
        _tptz__GetPresets req;
        _tptz__GetPresetsResponse resp;
        req.ProfileToken = m_profileToken;
        int rc = w->GetPresets(m_url.c_str(), nullptr, &req, resp);
        if (rc == SOAP_OK)
            for (auto* p : resp.Preset)
                if (p && p->Name && *p->Name == name && p->token && !p->token->empty()) {
                    token = *p->token;
                    break;
                }
        return rc;
    });
    if (token.empty())
        return name;
    tokens[number] = token;
    return token;
}

bool CZTPTZ::Set_PTZ_Preset_Operation(unsigned number, std::map<unsigned, std::string>& tokens)
{
    std::string token;
    bool ok = call<PTZBindingProxy>(m_address, m_port, m_user, m_password, [&](onvif_wrap<PTZBindingProxy>& w) {
        _tptz__SetPreset req;
        _tptz__SetPresetResponse resp;
        std::string name = std::to_string(static_cast<int>(number));
        req.ProfileToken = m_profileToken;
        req.PresetName = &name;
        // Setting a number again moves the camera's preset, not a new one.
        auto known = tokens.find(number);
        std::string again = known != tokens.end() ? known->second : std::string();
        if (!again.empty())
            req.PresetToken = &again;
        int rc = w->SetPreset(m_url.c_str(), nullptr, &req, resp);
        if (rc == SOAP_OK)
            token = resp.PresetToken;
        return rc;
    });
    if (ok && !token.empty())
        tokens[number] = token;
    return ok;
}

bool CZTPTZ::Remove_PTZ_Preset_Operation(unsigned number, std::map<unsigned, std::string>& tokens)
{
    std::string token = preset_token(number, tokens);
    bool ok = call<PTZBindingProxy>(m_address, m_port, m_user, m_password, [&](onvif_wrap<PTZBindingProxy>& w) {
        _tptz__RemovePreset req;
        _tptz__RemovePresetResponse resp;
        req.ProfileToken = m_profileToken;
        req.PresetToken = token;
        return w->RemovePreset(m_url.c_str(), nullptr, &req, resp);
    });
    if (ok)
        tokens.erase(number);
    return ok;
}

bool CZTPTZ::Goto_PTZ_Preset_Operation(unsigned number, std::map<unsigned, std::string>& tokens)
{
    std::string token = preset_token(number, tokens);
    return call<PTZBindingProxy>(m_address, m_port, m_user, m_password, [&](onvif_wrap<PTZBindingProxy>& w) {
        _tptz__GotoPreset req;
        _tptz__GotoPresetResponse resp;
        tt__PTZSpeed speed;
        tt__Vector2D panTilt;
        tt__Vector1D zoom;
        std::string ptSpace = kPanTiltVelocity, zSpace = kZoomMillimeter;
        panTilt.x = 0;
        panTilt.y = 0;
        panTilt.space = &ptSpace;
        zoom.x = 0;
        zoom.space = &zSpace;
        speed.PanTilt = &panTilt;
        speed.Zoom = &zoom;
        req.ProfileToken = m_profileToken;
        req.PresetToken = token;
        req.Speed = &speed;
        return w->GotoPreset(m_url.c_str(), nullptr, &req, resp);
    });
}

bool CZTPTZ::Get_PTZ_Tours()
{
    return call<PTZBindingProxy>(m_address, m_port, m_user, m_password, [&](onvif_wrap<PTZBindingProxy>& w) {
        _tptz__GetPresetTours req;
        _tptz__GetPresetToursResponse resp;
        req.ProfileToken = m_profileToken;
        int rc = w->GetPresetTours(m_url.c_str(), nullptr, &req, resp);
        if (rc == SOAP_OK)
            for (auto* tour : resp.PresetTour)
                if (tour && tour->token && !tour->token->empty()) {
                    m_tourToken = *tour->token;
                    break;
                }
        return rc;
    });
}

bool CZTPTZ::Operate_Preset_Tour(bool start)
{
    if (!m_capa.ptz || m_capa.ptz->xaddr[0] == 0)
        return false;
    Get_PTZ_Tours();
    if (m_tourToken.empty())
        return false;
    return call<PTZBindingProxy>(m_address, m_port, m_user, m_password, [&](onvif_wrap<PTZBindingProxy>& w) {
        _tptz__OperatePresetTour req;
        _tptz__OperatePresetTourResponse resp;
        req.ProfileToken = m_profileToken;
        req.PresetTourToken = m_tourToken;
        req.Operation = start ? "Start" : "Stop";
        return w->OperatePresetTour(m_url.c_str(), nullptr, &req, resp);
    });
}

bool CZTPTZ::Move_Focus(float speed)
{
    return call<ImagingBindingProxy>(m_address, m_port, m_user, m_password,
                                     [&](onvif_wrap<ImagingBindingProxy>& w) {
                                         _timg__Move req;
                                         _timg__MoveResponse resp;
                                         tt__FocusMove focus;
                                         tt__ContinuousFocus cont;
                                         cont.Speed = speed;
                                         focus.Continuous = &cont;
                                         req.VideoSourceToken = m_videoSourceToken;
                                         req.Focus = &focus;
                                         return w->Move(m_url.c_str(), nullptr, &req, resp);
                                     });
}

bool CZTPTZ::StopMove_Focus()
{
    return call<ImagingBindingProxy>(m_address, m_port, m_user, m_password,
                                     [&](onvif_wrap<ImagingBindingProxy>& w) {
                                         _timg__Stop req;
                                         _timg__StopResponse resp;
                                         req.VideoSourceToken = m_videoSourceToken;
                                         return w->Stop(m_url.c_str(), nullptr, &req, resp);
                                     });
}
