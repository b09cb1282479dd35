#include "ztuser.h"

#include "ztusertable.h"

#include <QDateTime>

ZTUser::ZTUser(QObject* parent)
    : QObject(parent)
{
}

ZTUser::ZTUser(const ZTUser& other)
    : QObject(nullptr)
{
    copyFields(other);
}

ZTUser& ZTUser::operator=(const ZTUser& other)
{
    if (this != &other)
        copyFields(other);
    return *this;
}

void ZTUser::copyFields(const ZTUser& o)
{
    ID = o.ID;
    Type = o.Type;
    LoginTimes = o.LoginTimes;
    Name = o.Name;
    Password = o.Password;
    LastLoginTime = o.LastLoginTime;
    AutoLogin = o.AutoLogin;
    RememberPwd = o.RememberPwd;
    PwdLength = o.PwdLength;
    LastLoginPwd = o.LastLoginPwd;
    VehicleOP = o.VehicleOP;
    FaceOP = o.FaceOP;
    GroupOP = o.GroupOP;
    LogOP = o.LogOP;
    EmapOP = o.EmapOP;
    DeviceOP = o.DeviceOP;
    LocalRecScheOP = o.LocalRecScheOP;
    AlarmConfig = o.AlarmConfig;
    GetReportOP = o.GetReportOP;
    AISearchOP = o.AISearchOP;
    DataAnalyzeOP = o.DataAnalyzeOP;
    TopologyOP = o.TopologyOP;
    AttendanceOP = o.AttendanceOP;
    AISceneOP = o.AISceneOP;
    AIConfigOP = o.AIConfigOP;
}

QString ZTUser::changeTypeToString() const
{
    switch (Type) {
    case 0:
        return LoadStringFromID(717);
    case 1:
        return LoadStringFromID(718);
    default:
        return LoadStringFromID(719);
    }
}

ZTUser* ZTUser::login(const QString& name, const QString& password, bool autoLogin, bool rememberPwd)
{
    if (password.isEmpty())
        return nullptr;
    ZTUserTable table;
    ZTUser* found = table.getUser(name, password);
    if (!found)
        return nullptr;
    ZTUser* user = new ZTUser(*found);
    delete found;
    user->LastLoginTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    user->LoginTimes += 1;
    user->AutoLogin = autoLogin;
    user->RememberPwd = rememberPwd;
    user->LastLoginPwd = user->Password;
    table.modifyUser(*user);
    return user;
}

// The language module of the application shell provides the real texts; this
// stand-in keeps the database library usable on its own (tests, tools).
__attribute__((weak)) QString LoadStringFromID(int index)
{
    return QString::number(index);
}
