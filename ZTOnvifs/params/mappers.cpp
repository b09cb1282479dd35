#include "params/mappers.h"

#include "params/CZTFirmwareUpgrade.h"
#include "params/CZTParamColor.h"
#include "params/CZTParamGeneral.h"
#include "params/CZTParamImageControl.h"
#include "params/CZTParamInfo.h"
#include "params/CZTParamLive.h"
#include "params/CZTParamLoadDefault.h"
#include "params/CZTParamMainStream.h"
#include "params/CZTParamMaintain.h"
#include "params/CZTParamMotion.h"
#include "params/CZTParamNetInfo.h"
#include "params/CZTParamSubStream.h"
#include "params/CZTParamSystemTime.h"
#include "params/CZTParamUser.h"

std::unique_ptr<CZTParamBase> make_mapper(ParamKind kind, int width, int height)
{
    switch (kind) {
    case ParamKind::FirmwareUpgrade: return std::unique_ptr<CZTParamBase>(new CZTFirmwareUpgrade);
    case ParamKind::Info: return std::unique_ptr<CZTParamBase>(new CZTParamInfo);
    case ParamKind::Color: return std::unique_ptr<CZTParamBase>(new CZTParamColor);
    case ParamKind::MainStream: return std::unique_ptr<CZTParamBase>(new CZTParamMainStream);
    case ParamKind::SubStream: return std::unique_ptr<CZTParamBase>(new CZTParamSubStream);
    case ParamKind::Live: return std::unique_ptr<CZTParamBase>(new CZTParamLive(width, height));
    case ParamKind::ImageControl: return std::unique_ptr<CZTParamBase>(new CZTParamImageControl);
    case ParamKind::User: return std::unique_ptr<CZTParamBase>(new CZTParamUser);
    case ParamKind::NetInfo: return std::unique_ptr<CZTParamBase>(new CZTParamNetInfo);
    case ParamKind::Motion: return std::unique_ptr<CZTParamBase>(new CZTParamMotion);
    case ParamKind::SystemTime: return std::unique_ptr<CZTParamBase>(new CZTParamSystemTime);
    case ParamKind::Maintain: return std::unique_ptr<CZTParamBase>(new CZTParamMaintain);
    case ParamKind::LoadDefault: return std::unique_ptr<CZTParamBase>(new CZTParamLoadDefault);
    }
    return std::unique_ptr<CZTParamBase>(new CZTParamBase);
}
