/*
 * Only passes each entry's parent on to QObject, which then owns the entry; the field defaults
 * stand in the header.
 */
#include "ztlogbaseclass.h"

ZTLogBaseClass::ZTLogBaseClass(QObject* parent)
    : QObject(parent)
{
}

ZTLogBaseClass::~ZTLogBaseClass() = default;

ZTAlarmLog::ZTAlarmLog(QObject* parent)
    : ZTLogBaseClass(parent)
{
}

ZTSystemLog::ZTSystemLog(QObject* parent)
    : ZTLogBaseClass(parent)
{
}

ZTOperationLog::ZTOperationLog(QObject* parent)
    : ZTLogBaseClass(parent)
{
}
