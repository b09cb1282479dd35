// What the logged-in operator may do (least form until users and rights are
// built: the feature rights from the account's own record; the super user
// may do everything). The registry rebuilds it whenever the current user
// changes.
#pragma once

#include <QObject>

class ZTUser;

class ZTCurUserRight : public QObject
{
    Q_OBJECT
public:
    // The user is not owned.
    explicit ZTCurUserRight(ZTUser* user, QObject* parent = nullptr);
    ~ZTCurUserRight() override;

    ZTUser* user() const { return m_user; }

    bool isSuperUser() const;
    bool isPermissionDevice() const;
    bool isPermissionLogOP() const;
    bool isPermissionEmapOP() const;
    bool isPermissionLocalRecordSchedule() const;
    bool isPermissionAlrmConfig() const;
    bool isPermissionFaceOP() const;
    bool isPermissionVehicleOP() const;
    bool isPermissionAISearchOP() const;
    bool isPermissionDataAnalyzeOP() const;
    bool isPermissionTopologyOP() const;
    bool isPermissionAttendanceOP() const;
    bool isPermissionAISceneOP() const;
    bool isPermissionAIConfigOP() const;

private:
    bool feature(quint8 flag) const;

    ZTUser* m_user = nullptr;
};
