// The connect attempt: capabilities, services, media and media2 profiles and
// stream addresses.
#include "device/CZTOnvifDevice.h"

#include "comm/onvif_util.h"
#include "comm/xml_reader.h"
#include "comm/xmlTojson.h"
#include "device/CZTPTZ.h"
#include "event/ZTAlarm.h"
#include "params/CZTParamBase.h"
#include "params/CZTParamSystemTime.h"
#include "soap/onvif_wrap.h"
#include "soap/soap_guard.h"
#include "soapDeviceBindingProxy.h"
#include "soapMedia2BindingProxy.h"
#include "soapMediaBindingProxy.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <cstring>

using namespace zt_onvif;

namespace {

constexpr uint32_t kLoginAttemptBoundMs = 30000;

// A refused account: a SOAP fault, or HTTP 401 before any SOAP answer.
bool auth_fault(int error) { return error == SOAP_CLI_FAULT || error == SOAP_FAULT || error == 401; }

template <class T>
void copy_text(char (&field)[64], const T& text)
{
    copy_field(field, sizeof field, text);
}

uint8_t video_code(const std::string& encoding)
{
    if (encoding == "JPEG")
        return 0;
    if (encoding == "MPEG4")
        return 1;
    return 2;
}

uint8_t audio_code(const std::string& encoding)
{
    if (encoding == "G711")
        return 0;
    if (encoding == "G726")
        return 1;
    if (encoding == "AAC")
        return 2;
    return 0;
}

void fill_media_profile(Profile_info_s& p, const tt__Profile& src)
{
    std::memset(p.token, 0, sizeof p.token);
    std::memset(p.name, 0, sizeof p.name);
    copy_text(p.token, src.token);
    copy_text(p.name, src.Name);
    int width = 0, height = 0;
    if (auto* vs = src.VideoSourceConfiguration) {
        copy_text(p.vs_token, vs->token);
        copy_text(p.vs_name, vs->Name);
        copy_text(p.vs_source_token, vs->SourceToken);
        if (vs->Bounds) {
            width = vs->Bounds->width;
            height = vs->Bounds->height;
        }
    }
    if (auto* as = src.AudioSourceConfiguration) {
        copy_text(p.as_token, as->token);
        copy_text(p.as_name, as->Name);
        copy_text(p.as_source_token, as->SourceToken);
    }
    if (auto* ve = src.VideoEncoderConfiguration) {
        copy_text(p.ve_token, ve->token);
        copy_text(p.ve_name, ve->Name);
        p.video_encoding = video_code(ve->Encoding);
        if (ve->Resolution) {
            width = ve->Resolution->Width;
            height = ve->Resolution->Height;
        }
        if (ve->RateControl)
            p.frame_rate_limit = static_cast<float>(ve->RateControl->FrameRateLimit);
    }
    p.width = static_cast<uint16_t>(width);
    p.height = static_cast<uint16_t>(height);
    if (auto* ae = src.AudioEncoderConfiguration) {
        copy_text(p.ae_token, ae->token);
        copy_text(p.ae_name, ae->Name);
        p.audio_encoding = audio_code(ae->Encoding);
    }
    if (auto* va = src.VideoAnalyticsConfiguration) {
        copy_text(p.va_token, va->token);
        copy_text(p.va_name, va->Name);
    }
    if (auto* ptz = src.PTZConfiguration) {
        copy_text(p.ptz_token, ptz->token);
        copy_text(p.ptz_name, ptz->Name);
        if (ptz->NodeToken)
            copy_text(p.ptz_node_token, *ptz->NodeToken);
    }
    if (auto* md = src.MetadataConfiguration) {
        copy_text(p.md_token, md->token);
        copy_text(p.md_name, md->Name);
    }
}

// Returns true when the profile carries a metadata configuration.
bool fill_media2_profile(Profile_info_s& p, const tr2__MediaProfile& src)
{
    copy_text(p.token2, src.token);
    copy_text(p.name2, src.Name);
    auto* set = src.Configurations;
    if (!set)
        return false;
    int width = 0, height = 0;
    if (auto* vs = set->VideoSource) {
        copy_text(p.vs_token, vs->token);
        copy_text(p.vs_name, vs->Name);
        copy_text(p.vs_source_token, vs->SourceToken);
        if (vs->Bounds) {
            width = vs->Bounds->width;
            height = vs->Bounds->height;
        }
    }
    if (auto* as = set->AudioSource) {
        copy_text(p.as_token, as->token);
        copy_text(p.as_name, as->Name);
    }
    if (auto* ve = set->VideoEncoder) {
        copy_text(p.ve_token, ve->token);
        copy_text(p.ve_name, ve->Name);
        copy_text(p.ve_encoding, ve->Encoding);
        if (ve->Resolution) {
            width = ve->Resolution->Width;
            height = ve->Resolution->Height;
        }
        if (ve->RateControl) {
            p.frame_rate_limit = ve->RateControl->FrameRateLimit;
            p.bitrate_limit = ve->RateControl->BitrateLimit;
        }
    }
    p.width = static_cast<uint16_t>(width);
    p.height = static_cast<uint16_t>(height);
    if (auto* ae = set->AudioEncoder) {
        copy_text(p.ae_token, ae->token);
        copy_text(p.ae_name, ae->Name);
        copy_text(p.ae_encoding, ae->Encoding);
    }
    if (auto* va = set->Analytics) {
        copy_text(p.va_token, va->token);
        copy_text(p.va_name, va->Name);
    }
    if (auto* ptz = set->PTZ) {
        copy_text(p.ptz_token, ptz->token);
        copy_text(p.ptz_name, ptz->Name);
        if (ptz->NodeToken)
            copy_text(p.ptz_node_token, *ptz->NodeToken);
    }
    if (auto* md = set->Metadata) {
        copy_text(p.md_token, md->token);
        copy_text(p.md_name, md->Name);
        return true;
    }
    return false;
}

} // namespace

bool CZTOnvifDevice::connect_attempt()
{
    m_authFailed = false;
    notify(ZTNetMsgConnectStart);
    bool success = false;
    {
        // The attempt as a whole, not each of its many exchanges (a stream
        // address per profile), ends within one exchange's bound.
        zt_onvif::soap_run_bound bound(zt_onvif::scaled_ms(kLoginAttemptBoundMs));
        onvif_wrap<DeviceBindingProxy> dev(new DeviceBindingProxy);
        std::string url = device_url();
        _tds__GetCapabilities capReq;
        _tds__GetCapabilitiesResponse capResp;
        _tds__GetServices srvReq;
        srvReq.IncludeCapability = true;
        _tds__GetServicesResponse srvResp;
        bool ok = dev->GetCapabilities(url.c_str(), nullptr, &capReq, capResp) == SOAP_OK &&
                  dev->GetServices(url.c_str(), nullptr, &srvReq, srvResp) == SOAP_OK && capResp.Capabilities;
        if (ok) {
            unsigned channels = 1;
            auto* ext = capResp.Capabilities->Extension;
            if (ext && ext->DeviceIO)
                channels = static_cast<unsigned>(ext->DeviceIO->VideoSources) & 0xFF;
            {
                std::lock_guard<std::mutex> lock(m_dataMutex);
                m_devInfo[kChannelCountOffset] = static_cast<uint8_t>(channels);
            }
            get_Caps(capResp.Capabilities);
            get_Services(&srvResp);
            bool media = false;
            if (capResp.Capabilities->Media && !capResp.Capabilities->Media->XAddr.empty())
                media = get_mediaConfig();
            bool media2 = false;
            if (!m_authFailed.load())
                media2 = get_media2Config();
            success = media || media2;
        }
        dev.soap()->destroy();
    }
    if (m_stopped.load())
        return false;
    m_attemptFailed = !success;
    if (!success) {
        notify(ZTNetMsgConnectFail);
        return true;
    }
    compute_channel_states();
    if (m_devInfo[kChannelCountOffset] > 1) {
        notify(890);
        notify(611);
    }
    if (m_connectNeeded.load()) {
        notify(ZTNetMsgLoginSuccess);
        set_time_zone();
        std::lock_guard<std::mutex> lock(m_ptzMutex);
        m_ptz->init(url_of(m_capa.ptz->xaddr), m_address, m_port, m_user, m_password, m_capa, m_profiles[0]);
    }
    return true;
}

void CZTOnvifDevice::get_Caps(const void* capabilities)
{
    auto* caps = static_cast<const tt__Capabilities*>(capabilities);
    if (auto* a = caps->Analytics) {
        copy_field(m_capa.analytics->xaddr, sizeof m_capa.analytics->xaddr, a->XAddr);
        m_capa.analytics->rule_support = a->RuleSupport;
        m_capa.analytics->module_support = a->AnalyticsModuleSupport;
    }
    if (auto* d = caps->Device) {
        Device_capa_s& dc = *m_capa.device;
        copy_field(dc.xaddr, sizeof dc.xaddr, d->XAddr);
        if (auto* n = d->Network) {
            dc.ip_filter = n->IPFilter && *n->IPFilter;
            dc.zero_configuration = n->ZeroConfiguration && *n->ZeroConfiguration;
            dc.ipv6 = n->IPVersion6 && *n->IPVersion6;
            dc.dyn_dns = n->DynDNS && *n->DynDNS;
        }
        if (auto* s = d->System) {
            dc.discovery_resolve = s->DiscoveryResolve;
            dc.discovery_bye = s->DiscoveryBye;
            dc.remote_discovery = s->RemoteDiscovery;
            dc.system_backup = s->SystemBackup;
            dc.system_logging = s->SystemLogging;
            dc.firmware_upgrade = s->FirmwareUpgrade;
        }
    }
    if (auto* e = caps->Events) {
        copy_field(m_capa.events->xaddr, sizeof m_capa.events->xaddr, e->XAddr);
        m_capa.events->ws_subscription_policy = e->WSSubscriptionPolicySupport;
        m_capa.events->ws_pull_point = e->WSPullPointSupport;
        m_capa.events->ws_pausable_subscription_manager = e->WSPausableSubscriptionManagerInterfaceSupport;
    }
    if (auto* i = caps->Imaging)
        copy_field(m_capa.imaging->xaddr, sizeof m_capa.imaging->xaddr, i->XAddr);
    if (auto* m = caps->Media) {
        copy_field(m_capa.media->xaddr, sizeof m_capa.media->xaddr, m->XAddr);
        if (auto* s = m->StreamingCapabilities) {
            m_capa.media->rtp_multicast = s->RTPMulticast && *s->RTPMulticast;
            m_capa.media->rtp_tcp = s->RTP_USCORETCP && *s->RTP_USCORETCP;
            m_capa.media->rtp_rtsp_tcp = s->RTP_USCORERTSP_USCORETCP && *s->RTP_USCORERTSP_USCORETCP;
        }
    }
    if (auto* p = caps->PTZ)
        copy_field(m_capa.ptz->xaddr, sizeof m_capa.ptz->xaddr, p->XAddr);
    if (caps->Device && !caps->Device->XAddr.empty()) {
        // Whether the device lets this account read its users.
        auto mapper = make_param(ParamKind::User);
        mapper->init(device_url(), m_address, m_port, m_user, m_password, m_profiles[0], m_media2Metadata.load());
        ZTNetQueryParamParamEx empty{};
        m_usersPage = mapper->QueryParamEx(&empty);
    }
}

void CZTOnvifDevice::get_Services(const void* services)
{
    // Each service's capabilities element, read as JSON: the device's
    // System@FirmwareUpgrade and a media service's @OSD.
    auto* resp = static_cast<const _tds__GetServicesResponse*>(services);
    for (const tds__Service* service : resp->Service) {
        if (!service || service->XAddr.empty() || !service->Capabilities || !service->Capabilities->__any)
            continue;
        rapidjson::Document doc;
        try {
            std::string json = xml_to_json(std::string(service->Capabilities->__any));
            doc.Parse(json.c_str(), json.size());
        } catch (const rapidxml::parse_error&) {
            continue;
        }
        if (doc.HasParseError() || !doc.IsObject())
            continue;
        auto caps = doc.FindMember("Capabilities");
        if (caps == doc.MemberEnd() || !caps->value.IsObject())
            continue;
        const rapidjson::Value& c = caps->value;
        auto system = c.FindMember("System");
        if (system != c.MemberEnd()) {
            bool on = false;
            if (system->value.IsObject()) {
                auto f = system->value.FindMember("@FirmwareUpgrade");
                on = f != system->value.MemberEnd() && f->value.IsString() && std::strcmp(f->value.GetString(), "true") == 0;
            }
            m_services.firmware_upgrade = on ? 1 : 0;
        }
        auto osd = c.FindMember("@OSD");
        if (osd != c.MemberEnd())
            m_services.osd = osd->value.IsString() && std::strcmp(osd->value.GetString(), "true") == 0 ? 1 : 0;
    }
}

bool CZTOnvifDevice::get_mediaConfig()
{
    onvif_wrap<MediaBindingProxy> media(new MediaBindingProxy);
    media.set_credentials(m_address, m_port, m_user, m_password, 0);
    std::string url = url_of(m_capa.media->xaddr);
    _trt__GetProfiles req;
    _trt__GetProfilesResponse resp;
    int rc = media->GetProfiles(url.c_str(), nullptr, &req, resp);
    if (rc != SOAP_OK) {
        if (auth_fault(rc)) {
            m_authFailed = true;
            notify(ZTNetMsgLoginPasswordError);
        }
        media.soap()->destroy();
        return false;
    }
    for (std::size_t i = 0; i < resp.Profiles.size() && i < 3; ++i)
        if (resp.Profiles[i])
            fill_media_profile(m_profiles[i], *resp.Profiles[i]);
    std::vector<std::string> urls;
    for (auto* profile : resp.Profiles) {
        if (!profile)
            continue;
        media.set_credentials(m_address, m_port, m_user, m_password, 0);
        _trt__GetStreamUri sreq;
        tt__StreamSetup setup;
        tt__Transport transport;
        setup.Stream = "RTP-Unicast";
        transport.Protocol = "RTSP";
        setup.Transport = &transport;
        sreq.StreamSetup = &setup;
        sreq.ProfileToken = profile->token;
        _trt__GetStreamUriResponse sresp;
        if (media->GetStreamUri(url.c_str(), nullptr, &sreq, sresp) == SOAP_OK && sresp.MediaUri) {
            urls.push_back(sresp.MediaUri->Uri);
            log_write("ZTOnvifLog", "PreviewStatus", "get stream url:%s \n", sresp.MediaUri->Uri.c_str());
        }
    }
    media.soap()->destroy();
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_streamUrls = urls;
    return !urls.empty();
}

bool CZTOnvifDevice::get_media2Config()
{
    onvif_wrap<DeviceBindingProxy> dev(new DeviceBindingProxy);
    dev.set_credentials(m_address, m_port, m_user, m_password, 0);
    std::string url = device_url();
    _tds__GetServices req;
    req.IncludeCapability = false;
    _tds__GetServicesResponse resp;
    int rc = dev->GetServices(url.c_str(), nullptr, &req, resp);
    if (rc != SOAP_OK) {
        if (auth_fault(rc)) {
            m_authFailed = true;
            notify(ZTNetMsgLoginPasswordError);
        }
        dev.soap()->destroy();
        return false;
    }
    bool collected = false;
    for (auto* service : resp.Service) {
        if (!service)
            continue;
        std::string xaddr = service->XAddr;
        if (find_nocase(xaddr, "media2") == std::string::npos)
            continue;
        std::memset(m_capa.media2, 0, sizeof *m_capa.media2);
        onvif_wrap<Media2BindingProxy> media2(new Media2BindingProxy);
        media2.set_credentials(m_address, m_port, m_user, m_password, 0);
        std::string m2url = service_url(m_address, m_port, xaddr);
        _tr2__GetProfiles preq;
        // Without a type a device names its profiles but not their configurations.
        preq.Type.push_back("All");
        _tr2__GetProfilesResponse presp;
        if (media2->GetProfiles(m2url.c_str(), nullptr, &preq, presp) != SOAP_OK) {
            media2.soap()->destroy();
            continue;
        }
        for (std::size_t i = 0; i < presp.Profiles.size() && i < 3; ++i)
            if (presp.Profiles[i] && fill_media2_profile(m_profiles[i], *presp.Profiles[i]))
                m_media2Metadata = true;
        std::vector<std::string> urls;
        for (auto* profile : presp.Profiles) {
            if (!profile)
                continue;
            media2.set_credentials(m_address, m_port, m_user, m_password, 0);
            _tr2__GetStreamUri sreq;
            sreq.Protocol = "RTSP";
            sreq.ProfileToken = profile->token;
            _tr2__GetStreamUriResponse sresp;
            if (media2->GetStreamUri(m2url.c_str(), nullptr, &sreq, sresp) == SOAP_OK) {
                urls.push_back(sresp.Uri);
                log_write("ZTOnvifLog", "PreviewStatus", "get stream url:%s \n", sresp.Uri.c_str());
            }
        }
        media2.soap()->destroy();
        if (!urls.empty()) {
            copy_field(m_capa.media2->xaddr, sizeof m_capa.media2->xaddr, xaddr);
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_streamUrls = urls;
            collected = true;
        }
        break;
    }
    dev.soap()->destroy();
    return collected;
}

void CZTOnvifDevice::set_time_zone()
{
    auto mapper = make_param(ParamKind::SystemTime);
    mapper->init(device_url(), m_address, m_port, m_user, m_password, m_profiles[1], false);
    char zone[8] = {0};
    ZTOnvifGetLocalTimeZone(zone);
    // The camera's own mode first: a camera on NTP stays on NTP (only its
    // zone is set); without it nothing is switched.
    ZTNet_SysTemDateAndTime_s current{};
    auto* clock = dynamic_cast<CZTParamSystemTime*>(mapper.get());
    m_dateTime.SyncTime = 1;
    std::memset(m_dateTime.TimeZone, 0, sizeof m_dateTime.TimeZone);
    std::snprintf(m_dateTime.TimeZone, sizeof m_dateTime.TimeZone, "CST%s", zone);
    m_dateTime.Year = 0;
    if (clock) {
        if (clock->Get_Dev_SystemDateTime(current)) {
            m_dateTime.DateTimeType = current.DateTimeType;
            m_dateTime.DaylightSavings = current.DaylightSavings;
            clock->Set_Dev_SystemDateTime(m_dateTime);
        }
    } else {
        // A mapper of a test's own: the page's set.
        ZTNetSetParamParam set{};
        set.type = 524;
        set.record = &m_dateTime;
        mapper->SetParam(&set);
    }
    ZTNetQueryParamParamEx query{};
    query.type = 524;
    query.struct_buffer = &m_dateTime;
    query.struct_size = sizeof m_dateTime;
    mapper->QueryParamEx(&query);
    std::string read_zone(m_dateTime.TimeZone, strnlen(m_dateTime.TimeZone, sizeof m_dateTime.TimeZone));
    if (m_alarm && !read_zone.empty())
        m_alarm->setTimeZone(read_zone);
    // Alarms are listed beside this computer's own times: in its zone, also
    // when the camera keeps a zone of its own or daylight saving changes.
    if (m_alarm)
        m_alarm->useComputerTime(true);
}
