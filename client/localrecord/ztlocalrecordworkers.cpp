#include "ztlocaldiskmng.h"
#include "ztlocalrecordoperator.h"

ztDiskWorkThreadWrap* ztLocalDiskMng::m_pThreadWrap = nullptr;
ztDiskWorkThreadWrap* ZTLocalRecordOperator::m_pRecordThreadWrap = nullptr;
