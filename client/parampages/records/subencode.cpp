#include "subencode.h"

using namespace parampage;

SubEncode::SubEncode()
    : StreamEncodePage(571,
                       streamFields(0,
                                    {"BitRateMode", "CustomBitrate", "Bitrate", "VideoQuality", "Fps", "AudioSwitch",
                                     "ResolutionsetIndex", "Num", "HaveAudio", "BitrateType", "IFrameInterval",
                                     "VideoEncType", "ProfileLevel", "UsedEncType", "UseJPEG", "HideEncType",
                                     "FrameRateMin", "FrameRateMax", "ResolutionWidth", "ResolutionHight",
                                     "BitrateRange", "VideoSwitch"},
                                    {"BitRateMode", "CustomBitrate", "Bitrate", "VideoQuality", "Fps", "AudioSwitch",
                                     "ResolutionsetIndex", "BitrateType", "VideoEncType", "UsedEncType",
                                     "ProfileLevel", "IFrameInterval", "VideoSwitch"}))
{
}
