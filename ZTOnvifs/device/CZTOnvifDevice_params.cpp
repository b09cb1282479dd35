// Parameter pages: one mapper per call, pointed at the service of its area.
#include "device/CZTOnvifDevice.h"

#include "comm/onvif_util.h"
#include "params/CZTParamBase.h"

#include <cstring>

namespace {
struct Route {
    uint32_t type;
    ParamKind kind;
    char service; // D device, I imaging, A analytics, M media(2), O metadata-aware media(2)
    int profile;
};

const Route kQuery[] = {
    {331, ParamKind::FirmwareUpgrade, 'D', 0}, {502, ParamKind::Info, 'D', 0},
    {508, ParamKind::Color, 'I', 0},           {570, ParamKind::MainStream, 'M', 0},
    {571, ParamKind::SubStream, 'M', 1},       {573, ParamKind::Live, 'O', 0},
    {587, ParamKind::ImageControl, 'I', 0},
};
const Route kQueryEx[] = {
    {505, ParamKind::User, 'D', 0},
    {511, ParamKind::NetInfo, 'D', 0},
    {516, ParamKind::Motion, 'A', 0},
    {524, ParamKind::SystemTime, 'D', 0},
};
const Route kSet[] = {
    {303, ParamKind::Maintain, 'D', 0},    {331, ParamKind::FirmwareUpgrade, 'D', 0},    {505, ParamKind::User, 'D', 0},      {508, ParamKind::Color, 'I', 0},
    {511, ParamKind::NetInfo, 'D', 0},     {516, ParamKind::Motion, 'A', 0},    {521, ParamKind::LoadDefault, 'D', 0},
    {524, ParamKind::SystemTime, 'D', 0},  {570, ParamKind::MainStream, 'M', 0}, {571, ParamKind::SubStream, 'M', 1},
    {573, ParamKind::Live, 'O', 0},
};

template <std::size_t N>
const Route* find_route(const Route (&table)[N], uint32_t type)
{
    for (const Route& r : table)
        if (r.type == type)
            return &r;
    return nullptr;
}
} // namespace

bool CZTOnvifDevice::support_params(char service) const
{
    // Each page needs its own service only: a camera without analytics
    // still has device information, network, time and streams.
    if (!m_online.load() || !m_capa.device->xaddr[0])
        return false;
    switch (service) {
    case 'I': return m_capa.imaging->xaddr[0] != 0;
    case 'A': return m_capa.analytics->xaddr[0] != 0;
    case 'M':
    case 'O': return m_capa.media->xaddr[0] || m_capa.media2->xaddr[0];
    default: return true;
    }
}

bool CZTOnvifDevice::refuse_unserved(const void* route) const
{
    // A logged-in device that lists no service for the type has said it
    // does not offer it: a refusal, not a silence.
    if (route && m_online.load() && m_capa.device->xaddr[0])
        mark_param_refused();
    return false;
}

std::unique_ptr<CZTParamBase> CZTOnvifDevice::route_mapper(int kind, char service, int profile, uint32_t type,
                                                          bool forSet)
{
    bool usedMedia2 = false;
    const char* xaddr = m_capa.device->xaddr;
    switch (service) {
    case 'I': xaddr = m_capa.imaging->xaddr; break;
    case 'A': xaddr = m_capa.analytics->xaddr; break;
    case 'M':
        usedMedia2 = m_capa.media2->xaddr[0] != 0;
        xaddr = usedMedia2 ? m_capa.media2->xaddr : m_capa.media->xaddr;
        break;
    case 'O': xaddr = m_media2Metadata.load() ? m_capa.media2->xaddr : m_capa.media->xaddr; break;
    default: break;
    }
    bool flag = m_media2Metadata.load();
    if (type == 571)
        flag = usedMedia2;
    if (forSet)
        flag = false;
    ParamKind k = static_cast<ParamKind>(kind);
    auto mapper = k == ParamKind::Live ? make_param(k, 704, 576) : make_param(k);
    // The device service's own address too: its path need not be the usual one.
    std::string url = (service == 'D' && xaddr[0] == 0) ? device_url() : url_of(xaddr);
    mapper->init(url, m_address, m_port, m_user, m_password, m_profiles[profile], flag);
    return mapper;
}

bool CZTOnvifDevice::QueryParam(const ZTNetQueryParamParam* param)
{
    if (!param)
        return false;
    const Route* r = find_route(kQuery, param->type);
    if (!r || !support_params(r->service))
        return refuse_unserved(r);
    auto mapper = route_mapper(static_cast<int>(r->kind), r->service, r->profile, r->type, false);
    return mapper->QueryParam(param);
}

bool CZTOnvifDevice::QueryParamEx(const ZTNetQueryParamParamEx* param)
{
    if (!param)
        return false;
    const Route* r = find_route(kQueryEx, param->type);
    if (!r || !support_params(r->service))
        return refuse_unserved(r);
    auto mapper = route_mapper(static_cast<int>(r->kind), r->service, r->profile, r->type, false);
    return mapper->QueryParamEx(param);
}

bool CZTOnvifDevice::SetParam(const ZTNetSetParamParam* param)
{
    if (!param)
        return false;
    const Route* r = find_route(kSet, param->type);
    if (!r || !support_params(r->service))
        return refuse_unserved(r);
    auto mapper = route_mapper(static_cast<int>(r->kind), r->service, r->profile, r->type, true);
    return mapper->SetParam(param);
}

bool CZTOnvifDevice::RemoteTest(const ZTNetRemoteTestParam* param)
{
    if (m_address.empty() || !m_online.load() || !param || param->type != 303)
        return false;
    auto mapper = make_param(ParamKind::Maintain);
    std::string url = m_capa.device->xaddr[0] ? url_of(m_capa.device->xaddr) : device_url();
    mapper->init(url, m_address, m_port, m_user, m_password, m_profiles[0], false);
    return mapper->RemoteTest(param);
}
