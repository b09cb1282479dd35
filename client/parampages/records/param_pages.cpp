#include "param_pages.h"

#include "alarmabnormity.h"
#include "alarmblock.h"
#include "alarmencode.h"
#include "alarmio.h"
#include "alarmmotion.h"
#include "ioalarmmanage.h"
#include "alarmptz.h"
#include "mainencode.h"
#include "mobileencode.h"
#include "subencode.h"

namespace parampage {

namespace {
template <class T>
CParamBase* make() { return new T; }
} // namespace

const std::vector<PageMaker>& pageMakers()
{
    static const std::vector<PageMaker> makers = {
        {516, make<AlarmMotion>},
        {517, make<AlarmAbnormity>},
        {518, make<AlarmIO>},
        {582, make<AlarmBlock>},
        {570, make<MainEncode>},
        {571, make<SubEncode>},
        {572, make<MobileEncode>},
        {814, make<AlarmPtz>},
        {815, make<AlarmEncode>},
        {818, make<IOAlarmManage>},
    };
    return makers;
}

} // namespace parampage
