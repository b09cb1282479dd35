#include "ztuser.h"

#include "ztcipher.h"
#include "ztpasswordhash.h"
#include "ztusertable.h"

#include <QDateTime>

#include <memory>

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
    checkState = o.checkState;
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

ZTUser* ZTUser::login(const QString& name, const QString& secret, bool autoLogin, bool rememberPwd, SecretKind kind)
{
    if (secret.isEmpty())
        return nullptr;
    ZTUserTable table;
    std::unique_ptr<ZTUser> row(table.getUser(name));
    if (!row || row->Password.isEmpty())
        return nullptr;
    const bool match = kind == TypedPassword ? ZTPasswordHash::verify(secret, row->Password)
                                             : ZTPasswordHash::sameStored(secret, row->Password);
    if (!match)
        return nullptr;
    if (ZTPasswordHash::isLegacy(row->Password)) {
        // The older form can be read back: replace it by a hash now.
        const QString clear = kind == TypedPassword ? secret : ZTCipher::MDecrypt(row->Password);
        const QString hash = ZTPasswordHash::make(clear);
        if (!hash.isEmpty())
            row->Password = hash;
    }
    row->LastLoginTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    row->LoginTimes += 1;
    row->AutoLogin = autoLogin;
    row->RememberPwd = rememberPwd;
    row->LastLoginPwd = row->Password;
    table.modifyUser(*row);
    return new ZTUser(*row);
}

// The language module of the application shell provides the real texts; this
// stand-in keeps the database library usable on its own (tests, tools).
__attribute__((weak)) QString LoadStringFromID(int index)
{
    return QString::number(index);
}
