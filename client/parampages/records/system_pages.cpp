// The system pages of the registry.
#include "param_pages.h"

#include "autoupgrade.h"
#include "csysinfbase.h"
#include "csystemid.h"
#include "defaultparam.h"
#include "eplatform.h"
#include "csysmaintain.h"
#include "ftp.h"
#include "gb28181.h"
#include "kesroreport.h"
#include "platformset.h"
#include "normalclosto.h"
#include "normalclostoem.h"
#include "promanage.h"
#include "quilmclosto.h"
#include "sysinfhdd.h"
#include "sysparamdst.h"
#include "sysparamptz.h"
#include "sysparamserial.h"

namespace parampage {

namespace {
template <class T>
CParamBase* make() { return new T; }
} // namespace

void addSystemPages(std::vector<PageMaker>& makers)
{
    const PageMaker pages[] = {
        {524, make<SysParamDst>}, {502, make<CSysInfBase>}, {503, make<SysInfHdd>}, {525, make<CSysMaintain>},
        {549, make<FTP>}, {510, make<SysParamPTZ>}, {504, make<SysParamSerial>},
        {556, make<AutoUpgrade>}, {521, make<Defaultparam>}, {558, make<CSystemID>},
        {529, make<PlatformSet>}, {709, make<EPlatform>}, {722, make<GB28181>}, {810, make<KESROReport>},
        {589, make<ProManage>}, {563, make<NormalCloSto>}, {564, make<NormalCloStoEm>}, {805, make<QuilmCloSto>},
    };
    makers.insert(makers.end(), std::begin(pages), std::end(pages));
}

} // namespace parampage
