// Previews, snapshots and PTZ of a session.
#include "device/CZTOnvifDevice.h"

#include "comm/onvif_util.h"
#include "device/CZTPTZ.h"
#include "http/http_client.h"
#include "rtsp/onvifStream.h"
#include "soap/onvif_wrap.h"
#include "soap/soap_guard.h"
#include "soapMedia2BindingProxy.h"
#include "soapMediaBindingProxy.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace zt_onvif;

int CZTOnvifDevice::start_video(const ZTNetPreviewParam& param)
{
    std::vector<std::string> urls = stream_urls();
    std::vector<int> states = channel_states();
    if (!m_online.load() || param.stream_type >= urls.size())
        return -1;
    bool media2 = m_capa.media2->xaddr[0] != 0;
    streamInfo info;
    info.serviceUrl = url_of(media2 ? m_capa.media2->xaddr : m_capa.media->xaddr);
    info.media2 = media2;
    int position = static_cast<int>(param.channel);
    for (uint32_t i = 0; i < param.channel && i < states.size(); ++i)
        if (states[i] != 2)
            --position;
    std::size_t index = param.stream_type + 2u * static_cast<std::size_t>(position < 0 ? 0 : position);
    if (position < 0 || index >= urls.size())
        return -1;
    info.rtspUrl = urls[index];
    if (param.stream_type == 0)
        info.profile = m_profiles[0];
    else if (param.stream_type == 1)
        info.profile = m_profiles[1];
    auto stream = onvifStream::start_stream(param, m_conn, info);
    if (!stream)
        return -1;
    std::weak_ptr<CZTOnvifDevice> weak = m_self;
    stream->set_mainReconn([weak](int failed) {
        if (auto self = weak.lock())
            self->reconnect(failed != 0);
    });
    std::lock_guard<std::mutex> lock(m_mutex);
    int32_t idx = ++s_seq;
    log_write("ZTOnvifLog", "PreviewStatus", "dev(%s:%d) index=%d start_video\n", m_address.c_str(), m_port, idx);
    m_stream[idx] = stream;
    return idx;
}

void CZTOnvifDevice::stop_video(int index)
{
    std::shared_ptr<onvifStream> stream;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_stream.find(index);
        if (it == m_stream.end())
            return;
        stream = it->second;
    }
    log_write("ZTOnvifLog", "PreviewStatus", "dev(%s:%d) index=%d stop_video\n", m_address.c_str(), m_port, index);
    onvifStream::stop_stream(stream);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stream.erase(index);
}

int CZTOnvifDevice::ONVIF_ParseSnapShotUri(std::string text, _ZT_MEDIAINFO_& info)
{
    std::memset(&info, 0, sizeof info);
    // The path keeps its case: cameras serve it case-sensitively.
    std::size_t p = find_nocase(text, "http://");
    if (p == std::string::npos)
        return -1;
    while (p < text.size() && !std::isdigit(static_cast<unsigned char>(text[p])))
        ++p;
    std::size_t a = p;
    while (p < text.size() && (std::isdigit(static_cast<unsigned char>(text[p])) || text[p] == '.'))
        ++p;
    copy_field(info.address, sizeof info.address, text.substr(a, p - a));
    info.port = 80;
    if (p < text.size() && text[p] == ':') {
        while (p < text.size() && !std::isdigit(static_cast<unsigned char>(text[p])))
            ++p;
        std::size_t s = p;
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])))
            ++p;
        info.port = std::atoi(text.substr(s, p - s).c_str());
    }
    copy_field(info.path, sizeof info.path, text.substr(p));
    return 0;
}

bool CZTOnvifDevice::SnapShot(const ZTNetDevCaptureParam* param)
{
    if (!param || !m_online.load())
        return false;
    if (m_capa.media2->xaddr[0] == 0 && m_capa.media->xaddr[0] == 0)
        return false;
    std::string uri;
    if (m_capa.media->xaddr[0] == 0) {
        // A device with only media2 is asked through media2, with its media2 token.
        const char* token = m_profiles[1].token2[0] ? m_profiles[1].token2 : m_profiles[0].token2;
        onvif_wrap<Media2BindingProxy> w(new Media2BindingProxy);
        w.set_credentials(m_address, m_port, m_user, m_password, 0);
        _tr2__GetSnapshotUri req;
        req.ProfileToken = token;
        _tr2__GetSnapshotUriResponse resp;
        std::string url = url_of(m_capa.media2->xaddr);
        if (w->GetSnapshotUri(url.c_str(), nullptr, &req, resp) == SOAP_OK)
            uri = resp.Uri;
        w.soap()->destroy();
    } else {
        const char* token = m_profiles[1].token[0] ? m_profiles[1].token : m_profiles[0].token;
        onvif_wrap<MediaBindingProxy> w(new MediaBindingProxy);
        w.set_credentials(m_address, m_port, m_user, m_password, 0);
        _trt__GetSnapshotUri req;
        req.ProfileToken = token;
        _trt__GetSnapshotUriResponse resp;
        std::string url = url_of(m_capa.media->xaddr);
        if (w->GetSnapshotUri(url.c_str(), nullptr, &req, resp) == SOAP_OK && resp.MediaUri)
            uri = resp.MediaUri->Uri;
        w.soap()->destroy();
    }
    _ZT_MEDIAINFO_ info;
    if (uri.empty() || ONVIF_ParseSnapShotUri(uri, info) != 0 || info.address[0] == 0)
        return false;
    http_client::request_param rp;
    rp.host = info.address;
    rp.port = static_cast<uint16_t>(info.port);
    rp.path = info.path[0] ? info.path : "/";
    rp.user = m_user;
    rp.password = m_password;
    auto self = shared_from_this();
    std::string path = param->path;
    http_client::request::start(rp, [self, path](std::vector<char>& bytes) { self->picture_callback(bytes, path); }, 30);
    return true;
}

void CZTOnvifDevice::picture_callback(std::vector<char>& bytes, const std::string& path)
{
    if (m_stopped.load())
        return;
    // Written beside the target and renamed, so a reader never sees half a picture.
    std::string tmp = path + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0)
        ::unlink(tmp.c_str());
}

namespace {
// Every exchange of one PTZ command together, the device clock reading included.
constexpr uint32_t kPtzCommandBoundMs = 5000;
} // namespace

bool CZTOnvifDevice::PTZControl(unsigned command, const PTZControlReq* request)
{
    if (!request || !m_online.load() || m_capa.ptz->xaddr[0] == 0 || m_capa.imaging->xaddr[0] == 0 || !m_ptz)
        return false;
    // One command at a time: the object is set up again for each.
    std::lock_guard<std::mutex> lock(m_ptzMutex);
    // A move is worth nothing late: a camera that answers slowly fails the
    // command soon, so the operator's next one is not held behind it.
    zt_onvif::soap_run_bound bound(zt_onvif::scaled_ms(kPtzCommandBoundMs));
    m_ptz->init(url_of(m_capa.ptz->xaddr), m_address, m_port, m_user, m_password, m_capa, m_profiles[0]);
    double s = request->arg2 / 100.0;
    bool stop = request->arg1 != 0;
    unsigned preset = request->arg1;
    ZTNet_Ptz_Speed_s v{0, 0, 0};
    bool zoomOnly = false;
    switch (command) {
    case 1: v.tilt = static_cast<float>(s); break;
    case 2: v.tilt = static_cast<float>(-s); break;
    case 3: v.pan = static_cast<float>(-s); break;
    case 4: v.pan = static_cast<float>(s); break;
    case 5: v.pan = static_cast<float>(-s); v.tilt = static_cast<float>(s); break;
    case 6: v.pan = static_cast<float>(s); v.tilt = static_cast<float>(s); break;
    case 7: v.pan = static_cast<float>(-s); v.tilt = static_cast<float>(-s); break;
    case 8: v.pan = static_cast<float>(s); v.tilt = static_cast<float>(-s); break;
    case 11: v.zoom = static_cast<float>(s); zoomOnly = true; break;
    case 12: v.zoom = static_cast<float>(-s); zoomOnly = true; break;
    case 21: v.pan = static_cast<float>(-s); break;
    case 13:
    case 14: {
        m_ptz->init(url_of(m_capa.imaging->xaddr), m_address, m_port, m_user, m_password, m_capa, m_profiles[0]);
        // The panel's speed is 0..100; a continuous focus speed is a signed
        // fraction, near towards the negative end, so both directions move.
        bool ok = stop ? m_ptz->StopMove_Focus() : m_ptz->Move_Focus(static_cast<float>(command == 13 ? -s : s));
        if (!ok)
            zt_onvif::log_print(zt::kLogWarning, "%s", stop ? "Stop PTZConctol Normal failed" : "PTZConctol Normal failed");
        return ok;
    }
    case 51: {
        bool ok = m_ptz->Operate_Preset_Tour(request->arg1 == 0);
        if (!ok)
            zt_onvif::log_print(zt::kLogWarning, "  #####  Operate Preset Tour not success ! ##### \n");
        return ok;
    }
    case 91: {
        bool ok = m_ptz->Set_PTZ_Preset_Operation(preset, m_presetTokens);
        if (!ok)
            zt_onvif::log_print(zt::kLogWarning, "  #####  SetPreset not success ! ##### \n");
        return ok;
    }
    case 92: {
        bool ok = m_ptz->Remove_PTZ_Preset_Operation(preset, m_presetTokens);
        if (!ok)
            zt_onvif::log_print(zt::kLogWarning, "  #####  RemovePreset not success ! ##### \n");
        return ok;
    }
    case 93: {
        bool ok = m_ptz->Goto_PTZ_Preset_Operation(preset, m_presetTokens);
        if (!ok)
            zt_onvif::log_print(zt::kLogWarning, "  #####  Goto_PTZ_Preset not success ! ##### \n");
        return ok;
    }
    default:
        return false;
    }
    bool ok = stop ? m_ptz->stopContinusMove_PTZ_Operation() : m_ptz->ContinusMove_PTZ_Operation(&v, zoomOnly);
    if (!ok)
        zt_onvif::log_print(zt::kLogWarning, "%s", stop ? "Stop PTZConctol Normal failed" : "PTZConctol Normal failed");
    return ok;
}
