#include "detectiontuning.h"

using namespace parampage;

namespace {

const Field kIntrusion[] = {
    {"totalPoints", 8, Kind::I32},
    // Written after the count: the count the save stores bounds the points.
    {"points", 12, Kind::Point, Save::Zeroed, 16, 0, false, 0, 0, 0, 1, 8},
    {"imgResizeFactor", 140, Kind::F32},
    {"minPersonConf", 144, Kind::F32},
    {"skipFrameNum", 148, Kind::I32},
    {"bgsUpdataFactor", 152, Kind::U32},
    {"BBSInRoiThr", 156, Kind::I32},
    {"fgInRoiThr", 160, Kind::I32},
    {"fgPesBBThr", 164, Kind::I32},
    {"minOverlapRatio", 168, Kind::F32},
    {"pesRectRatio", 172, Kind::F32},
    {"pesRectMaxRatio", 176, Kind::F32},
    {"footRectRatioFrom", 180, Kind::F32},
    {"footRectRatioTo", 184, Kind::F32},
    {"Enable", 188, Kind::I8},
};

const Field kRedMantle[] = {
    {"fImgResizeFactor", 8, Kind::F32},
    {"minCircleConf", 12, Kind::F32},
    {"filterSeconds", 16, Kind::F32},
    {"minFilterSize", 20, Kind::I32},
    {"nSkipFrames", 24, Kind::U32},
    {"bgsUpdateSecondsSlow", 28, Kind::F32},
    {"bgsUpdateSecondsFast", 32, Kind::F32},
    {"fDetectRatioFixed", 36, Kind::F32},
    {"fDetectRatioLosted", 40, Kind::F32},
    {"fDetectRatioOcclusion", 44, Kind::F32},
    {"fDetectRatioNonOcclusion", 48, Kind::F32},
    {"vanishKeepSeconds", 52, Kind::F32},
    {"toFixKeepSeconds", 56, Kind::F32},
    {"occlusionKeepSeconds", 60, Kind::F32},
    {"toMonitorWaitSeconds", 64, Kind::F32},
    {"reinitWaitSeconds", 68, Kind::F32},
    {"Enable", 72, Kind::I8},
};

// The type fields read signed; the saves read all but the face picture's type unsigned.
const Field kDorvane[] = {
    {"faceSensitivity", 8, Kind::U32},
    {"faceQualityEnhancement", 12, Kind::U32},
    {"picQuality", 16, Kind::U32},
    {"ploy", 20, Kind::U32},
    {"bigSourceImageWidth", 24, Kind::U32},
    {"bigSourceImageHeight", 28, Kind::U32},
    {"smallSourceImageWidth", 32, Kind::U32},
    {"smallSourceImageHeight", 36, Kind::U32},
    {"sceneNumber", 40, Kind::U32},
    {"minFaceWidth", 44, Kind::U32},
    {"maxFaceWidth", 48, Kind::U32},
    {"minFaceHeight", 52, Kind::U32},
    {"maxFaceHeight", 56, Kind::U32},
    {"isSendFullImage", 60, Kind::U32},
    {"isPreviewFaceInfo", 64, Kind::U32},
    {"faceImageType", 68, Kind::I32},
    {"fullImageType", 72, Kind::I32, Save::ReadOnly},
    {"bigSourceImageType", 76, Kind::I32, Save::ReadOnly},
    {"smallSourceImageType", 80, Kind::I32, Save::ReadOnly},
    {"SiaIntSwitch", 84, Kind::U8},
};
// Saved unsigned, shown signed.
const Field kDorvaneUnsignedTypes[] = {
    {"fullImageType", 72, Kind::U32},
    {"bigSourceImageType", 76, Kind::U32},
    {"smallSourceImageType", 80, Kind::U32},
};

} // namespace

IntrusionDetection::IntrusionDetection() : CRecordPage(725, 200, table(kIntrusion)) {}
RedMantleDetection::RedMantleDetection() : CRecordPage(726, 80, table(kRedMantle)) {}

DorvaneFD::DorvaneFD() : CRecordPage(817, 96, table(kDorvane)) {}

std::string DorvaneFD::QueryAll(bool defaults)
{
    (void)defaults;
    return CRecordPage::QueryAll(false);
}

void DorvaneFD::StructToJson(int i)
{
    CRecordPage::StructToJson(i);
    m_json.removeMember("ch");
}

bool DorvaneFD::extraFromJson(const Json::Value& obj, Record& rec)
{
    return fromJson(table(kDorvaneUnsignedTypes), obj, rec);
}
