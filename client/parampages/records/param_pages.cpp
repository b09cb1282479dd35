#include "param_pages.h"

#include "alarmabnormity.h"
#include "alarmblock.h"
#include "alarmencode.h"
#include "alarmio.h"
#include "alarmmotion.h"
#include "alarmnewio.h"
#include "alarmpir.h"
#include "alarmplan.h"
#include "emailplan.h"
#include "ftpplan.h"
#include "ptzschedule.h"
#include "recplan.h"
#include "recplansmart.h"
#include "recplanipc.h"
#include "intelligentplan.h"
#include "showintell.h"
#include "captureset.h"
#include "capturejh.h"
#include "ioalarmmanage.h"
#include "alarmptz.h"
#include "analogch.h"
#include "cgetsetparam.h"
#include "chlive.h"
#include "chninfo.h"
#include "devlog.h"
#include "fisheye.h"
#include "imgctrl.h"
#include "jsonpage.h"
#include "liveparam.h"
#include "mainencode.h"
#include "mobileencode.h"
#include "subencode.h"
#include "sysparamuser.h"
#include "useraf.h"
#include "videocover.h"
#include "videoroi.h"
#include "videoset.h"
#include "voicectrl.h"

namespace parampage {

namespace {
template <class T>
CParamBase* make() { return new T; }
} // namespace

const std::vector<PageMaker>& pageMakers()
{
    static const std::vector<PageMaker> makers = [] {
        std::vector<PageMaker> m = {
        {516, make<AlarmMotion>},
        {517, make<AlarmAbnormity>},
        {518, make<AlarmIO>},
        {582, make<AlarmBlock>},
        {723, make<AlarmPIR>},
        {808, make<AlarmNewIO>},
        {429, make<JsonPage>},
        {161121, make<CGetSetParam>},
        {570, make<MainEncode>},
        {571, make<SubEncode>},
        {572, make<MobileEncode>},
        {814, make<AlarmPtz>},
        {815, make<AlarmEncode>},
        {818, make<IOAlarmManage>},
        {508, make<VideoSet>},
        {509, make<VideoCover>},
        {573, make<ChLive>},
        {581, make<VoiceCtrl>},
        {587, make<ImgCtrl>},
        {591, make<VideoRoi>},
        {597, make<AnalogCh>},
        {701, make<ChnInfo>},
        {711, make<FishEye>},
        {714, make<UserAF>},
        {715, make<LiveParam>},
        {716, make<AlarmPlan>},
        {578, make<EmailPlan>},
        {866, make<FtpPlan>},
        {868, make<PtzSchedule>},
        {520, make<RecPlan>},
        {585, make<RecPlanSmart>},
        {160825, make<RecPlanIPC>},
        {522, make<IntelligentPlan>},
        {708, make<ShowIntell>},
        {598, make<CaptureSet>},
        {599, make<CaptureJh>},
        {505, make<SysParamUSer>},
        {160608, make<Devlog>},
        };
        addNetworkPages(m);
        addRecorderPages(m);
        addSystemPages(m);
        addSmartPages(m);
        return m;
    }();
    return makers;
}

} // namespace parampage
