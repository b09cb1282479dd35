// The network pages of the registry.
#include "param_pages.h"

#include "ieeex.h"
#include "ipfilter.h"
#include "ipfilterlist.h"
#include "netbase.h"
#include "netdns.h"
#include "netemail.h"
#include "netfilter.h"
#include "newnetemail.h"
#include "quilmwifi.h"
#include "rtsp.h"
#include "sendcertificate.h"
#include "snmp.h"
#include "ssl.h"
#include "switchset.h"
#include "sxhttps.h"

namespace parampage {

namespace {
template <class T>
CParamBase* make() { return new T; }
} // namespace

void addNetworkPages(std::vector<PageMaker>& makers)
{
    const PageMaker pages[] = {
        {511, make<NetBase>},     {512, make<NetDNS>},       {548, make<RTSP>},     {514, make<NetEmail>},
        {813, make<NewNetEmail>}, {809, make<NetFilter>},    {547, make<IPFilter>}, {863, make<IPFilterList>},
        {822, make<SSL>},         {827, make<SXHTTPS>},      {823, make<SendCertificate>},
        {819, make<IEEEX>},       {825, make<SNMP>},         {717, make<QuilmWifi>}, {713, make<SwitchSet>},
    };
    makers.insert(makers.end(), std::begin(pages), std::end(pages));
}

} // namespace parampage
