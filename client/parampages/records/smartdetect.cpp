#include "smartdetect.h"

using namespace parampage;

namespace {

constexpr int kSize = 440;

// Members of all three pages.
#define SMART_COMMON                                                                  \
    {"ChnSwitch", 8, Kind::U8}, {"BuzzerMooTime", 9, Kind::U8}, {"AlarmOutTime", 10, Kind::U8}, \
    {"RecordDelayTime", 11, Kind::U8}, {"AlarmOutManager", 12, Kind::U8, Save::Write, 4},     \
    {"RecordChannel", 16, Kind::Mask32}, {"Record", 20, Kind::U8}, {"ShowMessage", 21, Kind::U8}, \
    {"SendEmail", 22, Kind::U8}, {"FullScreen", 23, Kind::U8}, {"RuleSwitch", 24, Kind::U8},  \
    {"RuleScene", 25, Kind::U8}, {"Sensitive", 26, Kind::U8}, {"RuleType", 27, Kind::U8},     \
    {"RuleTypeAdd", 28, Kind::U8}, {"DrawLineEnable", 29, Kind::U8}, {"sendToFTP", 30, Kind::U8}, \
    {"FtpLink", 31, Kind::U8}, {"RecordChannel_EX", 288, Kind::Mask32, Save::Write, 8},       \
    {"AlarmOutManagerEx", 320, Kind::U8, Save::Zeroed, 32, 0, false, 3, 32},                 \
    {"IVALines", 416, Kind::U8}, {"PushSwitch", 417, Kind::U8}, {"FtpVideoLink", 418, Kind::U8}, \
    {"CloudPicUpload", 420, Kind::U8}, {"CloudVideoUpload", 421, Kind::U8}

// Face and human pages: the first 16 segments are the area rules, the rest the lines.
#define SMART_AREA_LINES                                                   \
    {"RuleRect", 32, Kind::Seg, Save::Write, 16}, {"RuleLine", 160, Kind::Seg, Save::Write, 16}, \
    {"SnapInterval", 419, Kind::U8}, {"SnapModel", 422, Kind::U8}, {"MinPixel", 428, Kind::U16}, \
    {"RuleKind", 430, Kind::U8}, {"SnapNum", 431, Kind::U8}, {"MotionDet", 433, Kind::U8}

const Field kFace[] = {
    SMART_COMMON, SMART_AREA_LINES,
    {"FaceType", 423, Kind::U8}, {"RollRange", 424, Kind::U8}, {"PitchRange", 425, Kind::U8},
    {"YawRange", 426, Kind::U8}, {"BlurStage", 427, Kind::U8}, {"FaceEnhance", 434, Kind::U8, Save::WhenPresent},
};

const Field kHuman[] = {SMART_COMMON, SMART_AREA_LINES, {"DetectType", 432, Kind::U8}};

const Field kCross[] = {SMART_COMMON, {"RuleLine", 32, Kind::Seg, Save::Write, 32}};

} // namespace

SmartDetect::SmartDetect(int type, Table t) : CRecordPage(type, kSize, t) {}

FaceDetection::FaceDetection() : SmartDetect(706, table(kFace)) {}
HumanDetection::HumanDetection() : SmartDetect(705, table(kHuman)) {}
PeopleCrossCounting::PeopleCrossCounting() : SmartDetect(707, table(kCross)) {}

std::string FaceDetection::QueryAll(std::string data)
{
    Json::Value v;
    if (!parse(data, v))
        return "err";
    uint64_t kind = 0;
    if (v.isObject() && !toUInt(v["defaultKind"], kind))
        return "err";
    // The defaults are answered, not cached: a later save still edits the
    // records the device sent for this page.
    Records& cache = records();
    Records kept;
    kept.swap(cache);
    uint8_t mask[32];
    allChannels(mask);
    const int r = queryList(m_dev.handle, int(uint32_t(kind)), kSize, mask, true, cache);
    const std::string answer = r == 0 ? std::string("err") : answerAll();
    cache.swap(kept);
    return answer;
}
