#include "params/CZTParamBase.h"

#include "params/mappers.h"

#include <cstring>
#include <mutex>

namespace {
std::mutex g_factoryMutex;
ParamFactory g_factory;
thread_local bool t_refused = false;
} // namespace

void reset_param_refusal() { t_refused = false; }

void note_param_refusal(int soap_error)
{
    // 12 is gSOAP's SOAP_FAULT (a fault received); 400-499 an HTTP error
    // answer without one, the request refused. A server error without a
    // fault (500-599) is the device failing to answer, as time-outs and
    // closed connections are.
    if (soap_error == 12 || (soap_error >= 400 && soap_error < 500))
        t_refused = true;
}

void mark_param_refused() { t_refused = true; }

bool param_refused() { return t_refused; }

const char* param_kind_name(ParamKind kind)
{
    switch (kind) {
    case ParamKind::FirmwareUpgrade: return "CZTFirmwareUpgrade";
    case ParamKind::Info: return "CZTParamInfo";
    case ParamKind::Color: return "CZTParamColor";
    case ParamKind::MainStream: return "CZTParamMainStream";
    case ParamKind::SubStream: return "CZTParamSubStream";
    case ParamKind::Live: return "CZTParamLive";
    case ParamKind::ImageControl: return "CZTParamImageControl";
    case ParamKind::User: return "CZTParamUser";
    case ParamKind::NetInfo: return "CZTParamNetInfo";
    case ParamKind::Motion: return "CZTParamMotion";
    case ParamKind::SystemTime: return "CZTParamSystemTime";
    case ParamKind::Maintain: return "CZTParamMaintain";
    case ParamKind::LoadDefault: return "CZTParamLoadDefault";
    }
    return "";
}

bool CZTParamBase::init(const std::string& url, const std::string& address, int port, const std::string& user,
                        const std::string& password, const Profile_info_s& profile, bool media2)
{
    m_url = url;
    m_address = address;
    m_port = port;
    m_user = user;
    m_password = password;
    m_profile = profile;
    m_media2 = media2;
    auto text = [](const char (&field)[64]) { return std::string(field, strnlen(field, sizeof field)); };
    m_videoSourceToken.clear();
    m_sourceConfigToken.clear();
    if (profile.vs_token[0]) {
        m_videoSourceToken = text(profile.vs_source_token);
        m_sourceConfigToken = text(profile.vs_token);
    }
    m_analyticsToken = text(profile.va_token);
    m_encoderToken = text(profile.ve_token);
    m_profileToken = text(profile.token);
    return true;
}

void set_param_factory(ParamFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}

std::unique_ptr<CZTParamBase> make_param(ParamKind kind, int width, int height)
{
    ParamFactory f;
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        f = g_factory;
    }
    if (f)
        return f(kind, width, height);
    return make_mapper(kind, width, height);
}
