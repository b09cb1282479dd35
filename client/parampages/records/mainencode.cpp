#include "mainencode.h"

using namespace parampage;

std::vector<Field> MainEncode::fields(int shift)
{
    return streamFields(shift,
                        {"BitRateMode", "CustomBitrate", "Bitrate", "VideoQuality", "Fps", "AudioSwitch",
                         "ResolutionsetIndex", "Num", "HaveAudio", "BitrateType", "IFrameInterval", "VideoEncType",
                         "ProfileLevel", "UsedEncType", "UseJPEG", "HideEncType", "FrameRateMin", "FrameRateMax",
                         "ResolutionWidth", "ResolutionHight", "BitrateRange", "AMRSwitch", "SoleResolutionMode"},
                        {"BitRateMode", "CustomBitrate", "Bitrate", "VideoQuality", "Fps", "AudioSwitch",
                         "ResolutionsetIndex", "BitrateType", "IFrameInterval", "AudioEncType", "VideoEncType",
                         "ProfileLevel", "UsedEncType", "AMRSwitch"});
}

MainEncode::MainEncode() : StreamEncodePage(570, fields()) {}
