// The system pages of the registry.
#include "param_pages.h"

#include "autoupgrade.h"
#include "csysinfbase.h"
#include "csystemid.h"
#include "defaultparam.h"
#include "csysmaintain.h"
#include "ftp.h"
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
    };
    makers.insert(makers.end(), std::begin(pages), std::end(pages));
}

} // namespace parampage
