#include "ztcuruserright.h"

#include "ztuser.h"

ZTCurUserRight::ZTCurUserRight(ZTUser* user, QObject* parent) : QObject(parent), m_user(user) {}

ZTCurUserRight::~ZTCurUserRight() = default;

bool ZTCurUserRight::isSuperUser() const
{
    return m_user && m_user->Type == 0;
}

bool ZTCurUserRight::feature(quint8 flag) const
{
    if (!m_user)
        return false;
    return isSuperUser() || flag != 0;
}

bool ZTCurUserRight::isPermissionDevice() const { return m_user && feature(m_user->DeviceOP); }
bool ZTCurUserRight::isPermissionLogOP() const { return m_user && feature(m_user->LogOP); }
bool ZTCurUserRight::isPermissionEmapOP() const { return m_user && feature(m_user->EmapOP); }
bool ZTCurUserRight::isPermissionLocalRecordSchedule() const { return m_user && feature(m_user->LocalRecScheOP); }
bool ZTCurUserRight::isPermissionAlrmConfig() const { return m_user && feature(m_user->AlarmConfig); }
bool ZTCurUserRight::isPermissionFaceOP() const { return m_user && feature(m_user->FaceOP); }
bool ZTCurUserRight::isPermissionVehicleOP() const { return m_user && feature(m_user->VehicleOP); }
bool ZTCurUserRight::isPermissionAISearchOP() const { return m_user && feature(m_user->AISearchOP); }
bool ZTCurUserRight::isPermissionDataAnalyzeOP() const { return m_user && feature(m_user->DataAnalyzeOP); }
bool ZTCurUserRight::isPermissionTopologyOP() const { return m_user && feature(m_user->TopologyOP); }
bool ZTCurUserRight::isPermissionAttendanceOP() const { return m_user && feature(m_user->AttendanceOP); }
bool ZTCurUserRight::isPermissionAISceneOP() const { return m_user && feature(m_user->AISceneOP); }
bool ZTCurUserRight::isPermissionAIConfigOP() const { return m_user && feature(m_user->AIConfigOP); }
