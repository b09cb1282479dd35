// The smart analysis pages and the sound and lens occlusion alarms.
#include "param_pages.h"

#include "detectiontuning.h"
#include "floodlight.h"
#include "goodslostlegacy.h"
#include "intelligentnewuser.h"
#include "lensshade.h"
#include "perimeterrule.h"
#include "smartdetect.h"
#include "soundalarm.h"
#include "typemeterrecognition.h"

namespace parampage {

namespace {
template <class T>
CParamBase* make() { return new T; }
} // namespace

void addSmartPages(std::vector<PageMaker>& m)
{
    m.push_back({861, make<SoundAlarm>});
    m.push_back({592, make<LensShade>});
    m.push_back({706, make<FaceDetection>});
    m.push_back({705, make<HumanDetection>});
    m.push_back({707, make<PeopleCrossCounting>});
    m.push_back({566, [] { return static_cast<CParamBase*>(new PerimeterRule(566)); }});
    m.push_back({703, [] { return static_cast<CParamBase*>(new PerimeterRule(703)); }});
    m.push_back({725, make<IntrusionDetection>});
    m.push_back({726, make<RedMantleDetection>});
    m.push_back({817, make<DorvaneFD>});
    m.push_back({568, make<GoodsLostLegacy>});
    m.push_back({826, make<IntelligentNewUser>});
    m.push_back({724, make<TypeMeterRecognition>});
    m.push_back({838, make<FloodLight>});
}

} // namespace parampage
