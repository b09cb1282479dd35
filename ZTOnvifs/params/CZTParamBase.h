// The base of the ONVIF parameter mappers: one mapper per setting area,
// pointed at one service, one call, then deleted.
#pragma once

#include "ZTOnvif.h"
#include "device/onvif_types.h"

#include <functional>
#include <memory>
#include <string>

// The mapper classes a session creates.
enum class ParamKind {
    FirmwareUpgrade, Info, Color, MainStream, SubStream, Live, ImageControl,
    User, NetInfo, Motion, SystemTime, Maintain, LoadDefault
};
const char* param_kind_name(ParamKind kind);

class CZTParamBase {
public:
    virtual ~CZTParamBase() = default;
    virtual bool init(const std::string& url, const std::string& address, int port, const std::string& user,
                      const std::string& password, const Profile_info_s& profile, bool media2);
    virtual bool QueryParam(const ZTNetQueryParamParam* param) { return false; }
    virtual bool QueryParamEx(const ZTNetQueryParamParamEx* param) { return false; }
    virtual bool SetParam(const ZTNetSetParamParam* param) { return false; }
    virtual bool RemoteTest(const ZTNetRemoteTestParam* param) { return false; }
    // Picture values of the stream mappers; false when the mapper has none.
    virtual bool GetParams(int& width, int& height, int& frameRate) { return false; }

    const std::string& url() const { return m_url; }
    const std::string& address() const { return m_address; }
    const std::string& user() const { return m_user; }
    const std::string& password() const { return m_password; }
    int port() const { return m_port; }
    bool media2() const { return m_media2; }
    const std::string& video_source_token() const { return m_videoSourceToken; }
    const std::string& analytics_token() const { return m_analyticsToken; }
    const std::string& encoder_token() const { return m_encoderToken; }
    const std::string& profile_token() const { return m_profileToken; }
    const std::string& source_configuration_token() const { return m_sourceConfigToken; }

protected:
    std::string m_url, m_address, m_user, m_password;
    int m_port = 0;
    Profile_info_s m_profile{};
    bool m_media2 = false;
    std::string m_videoSourceToken, m_analyticsToken, m_encoderToken, m_profileToken, m_sourceConfigToken;
};

// Whether the device refused the parameter exchange made on this thread since
// the last reset: it answered with a SOAP fault or an HTTP error, rather than
// not answering at all. The public calls reset it and read it on failure.
void reset_param_refusal();
void note_param_refusal(int soap_error);
void mark_param_refused();
bool param_refused();

// Makes the mapper of a kind; tests install their own.
using ParamFactory = std::function<std::unique_ptr<CZTParamBase>(ParamKind kind, int width, int height)>;
void set_param_factory(ParamFactory factory);
std::unique_ptr<CZTParamBase> make_param(ParamKind kind, int width = 0, int height = 0);
