#include "ztlocaldiskmng.h"
#include "ztlocalrecdiskmodel.h"
#include "ztlocalrecordoperator.h"

#include "ztappsettings.h"

ztDiskWorkThreadWrap* ztLocalDiskMng::m_pThreadWrap = nullptr;
ztDiskWorkThreadWrap* ZTLocalRecordOperator::m_pRecordThreadWrap = nullptr;
QMutex ztLocalRecDiskModel::s_localSaveMutex;

ztLocalDiskMng::ztLocalDiskMng() : m_recordDir(ZTAppSettings::instance()->getRecordPath()) {}

ztLocalDiskMng* ztLocalDiskMng::getInstance()
{
    static ztLocalDiskMng* mng = new ztLocalDiskMng;
    return mng;
}

ztLocalRecDiskModel* ztLocalRecDiskModel::getInstance()
{
    static ztLocalRecDiskModel* model = new ztLocalRecDiskModel;
    return model;
}

ZTLocalRecordOperator* ZTLocalRecordOperator::getLocalRecOperator()
{
    static ZTLocalRecordOperator* op = new ZTLocalRecordOperator;
    return op;
}

#include "localrecshowmodel.h"

LocalRecShowModel* LocalRecShowModel::getRecShowModel()
{
    static LocalRecShowModel* model = new LocalRecShowModel;
    return model;
}
