// The recorder pages of the registry, with the alarm push and VPN pages.
#include "param_pages.h"

#include "ipcset.h"
#include "recconfig.h"
#include "recinfo.h"
#include "videooutput.h"
#include "zerochannel.h"
#include "httpset.h"
#include "netvpn.h"
#include "ztpush.h"
#include "ztpushsubscription.h"

namespace parampage {

namespace {
template <class T>
CParamBase* make() { return new T; }
} // namespace

void addRecorderPages(std::vector<PageMaker>& makers)
{
    const PageMaker pages[] = {
        {530, make<IPCSet>},
        {519, make<RecConfig>},
        {702, make<RecInfo>},
        {807, make<VideoOutput>},
        {601, make<ZeroChannel>},
        {804, make<HttpSet>},
        {872, make<NetVPN>},
        {596, make<ZTPush>},
        {728, make<ZTPushSubscription>},
    };
    makers.insert(makers.end(), std::begin(pages), std::end(pages));
}

} // namespace parampage
