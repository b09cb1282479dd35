#include "videooutput.h"

using namespace parampage;

namespace {

constexpr int kType = 807, kSize = 1216, kWindows = 256, kOutputs = 4;

const Field kOutput[] = {
    {"UseMask", 4, Kind::U32, Save::ReadOnly, kOutputs},
    {"ResolutionMask", 20, Kind::U32, Save::ReadOnly, kOutputs},
    {"SplitModeMask", 36, Kind::U32, Save::ReadOnly, kOutputs},
    {"OutputDevFlag", 52, Kind::U32, Save::ReadOnly},
    {"AutoSEQTime", 56, Kind::U32, Save::Zeroed, kOutputs},
    {"SeqSplitMode", 72, Kind::U8, Save::Zeroed, kOutputs},
    {"resolution", 76, Kind::U8, Save::Zeroed, kOutputs},
    {"transparency", 80, Kind::U8, Save::Zeroed, kOutputs},
    {"HDMIOverscan", 84, Kind::U8},
    {"HideNCD", 85, Kind::U8, Save::WhenPresent},
    {"SpotOutSplitModeMode", 86, Kind::U8, Save::Zeroed, 2},
    {"IsStaticMode", 88, Kind::U8, Save::Zeroed, kOutputs},
    {"IsEnFullScreen", 92, Kind::U8, Save::Zeroed, kOutputs},
    {"SpotPollFlag", 96, Kind::U32, Save::Zeroed, 8},
    {"VideoIndex", 128, Kind::U8, Save::Zeroed, kWindows, 0, false, kOutputs, kWindows},
    {"SpotOutSplitModeMask", 1152, Kind::U32, Save::Zeroed, 2},
    {"IsSpot", 1160, Kind::U8, Save::WhenPresent},
};

} // namespace

VideoOutput::VideoOutput() : CStructPage(kType, kSize, table(kOutput), Read::Self, false) {}

bool VideoOutput::extraFromJson(const Json::Value& obj, Record& rec)
{
    // Outputs the save leaves out of "VideoIndex" (or all, without it) write 0.
    const Json::Value& index = member(obj, "VideoIndex");
    const int given = index.isArray() ? int(index.size()) : 0;
    for (int o = given < kOutputs ? given : kOutputs; o < kOutputs; ++o)
        for (int w = 0; w < kWindows; ++w)
            wr(rec, 128 + o * kWindows + w, 1, 0);
    return true;
}
