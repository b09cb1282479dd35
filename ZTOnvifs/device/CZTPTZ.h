// PTZ and focus requests of one device: ONVIF PTZ and imaging calls.
#pragma once

#include "device/onvif_types.h"

#include <map>
#include <string>

struct ZTNet_Ptz_Speed_s {
    float pan, tilt, zoom;
};

class CZTPTZ {
public:
    virtual ~CZTPTZ() = default;
    void init(const std::string& url, const std::string& address, int port, const std::string& user,
              const std::string& password, const NVC_capa_s& capa, const Profile_info_s& profile);
    bool ContinusMove_PTZ_Operation(const ZTNet_Ptz_Speed_s* speed, bool zoomOnly);
    bool stopContinusMove_PTZ_Operation();
    // Presets by number: cameras assign their own tokens, so the token a
    // set returned is kept per number (in `tokens`, the session's) and used
    // to recall and remove; a number without one is looked up by name among
    // the camera's presets, else sent as its own token.
    bool Set_PTZ_Preset_Operation(unsigned number, std::map<unsigned, std::string>& tokens);
    bool Goto_PTZ_Preset_Operation(unsigned number, std::map<unsigned, std::string>& tokens);
    bool Remove_PTZ_Preset_Operation(unsigned number, std::map<unsigned, std::string>& tokens);
    bool Operate_Preset_Tour(bool start);
    bool Get_PTZ_Tours();
    bool Move_Focus(float speed);
    bool StopMove_Focus();

private:
    std::string preset_token(unsigned number, std::map<unsigned, std::string>& tokens);
    std::string m_url, m_address, m_user, m_password;
    int m_port = 0;
    std::string m_videoSourceToken, m_profileToken, m_tourToken;
    NVC_capa_s m_capa{};
};
