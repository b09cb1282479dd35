#include "ztusertable.h"

#include "databasework.h"
#include "ztsqlstatement.h"
#include "ztuser.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QtDebug>

namespace {

const char kSelectColumns[] =
    "ID, Name, Password, Type, LoginTimes, LastLoginTime, DeviceOP, GroupOP, LogOP, EmapOP, LocalRecScheOP, "
    "AlarmConfig, GetReportOP, AutoLogin, RememberPwd, PwdLength, LastLoginPwd, VehicleOP, FaceOP, AISearchOP, "
    "DataAnalyzeOP, TopologyOP, AttendanceOP, AISceneOP, AIConfigOP";

// Columns written by an insert (RememberPwd keeps its default) and by an
// update (all but ID and Type), in binding order.
const QStringList kInsertColumns = {
    "Name", "Password", "Type", "LoginTimes", "LastLoginTime", "DeviceOP", "GroupOP", "LogOP", "EmapOP",
    "LocalRecScheOP", "AlarmConfig", "GetReportOP", "AutoLogin", "PwdLength", "LastLoginPwd", "VehicleOP", "FaceOP",
    "AISearchOP", "DataAnalyzeOP", "TopologyOP", "AttendanceOP", "AISceneOP", "AIConfigOP"};
const QStringList kUpdateColumns = {
    "Name", "Password", "LoginTimes", "LastLoginTime", "DeviceOP", "GroupOP", "LogOP", "EmapOP", "LocalRecScheOP",
    "AlarmConfig", "GetReportOP", "AutoLogin", "RememberPwd", "PwdLength", "LastLoginPwd", "VehicleOP", "FaceOP",
    "AISearchOP", "DataAnalyzeOP", "TopologyOP", "AttendanceOP", "AISceneOP", "AIConfigOP"};

const QStringList kAddedRights = {"AISearchOP", "DataAnalyzeOP", "TopologyOP", "AttendanceOP", "AISceneOP", "AIConfigOP"};

// A null QString binds as SQL NULL; the text columns hold '' instead.
QVariant text(const QString& s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

QVariant columnValue(const ZTUser& u, const QString& c)
{
    if (c == QLatin1String("Name")) return text(u.Name);
    if (c == QLatin1String("Password")) return text(u.Password);
    if (c == QLatin1String("Type")) return int(u.Type);
    if (c == QLatin1String("LoginTimes")) return qlonglong(u.LoginTimes);
    if (c == QLatin1String("LastLoginTime")) return text(u.LastLoginTime);
    if (c == QLatin1String("AutoLogin")) return int(u.AutoLogin ? 1 : 0);
    if (c == QLatin1String("RememberPwd")) return int(u.RememberPwd ? 1 : 0);
    if (c == QLatin1String("PwdLength")) return int(u.PwdLength);
    if (c == QLatin1String("LastLoginPwd")) return text(u.LastLoginPwd);
    if (c == QLatin1String("DeviceOP")) return int(u.DeviceOP);
    if (c == QLatin1String("GroupOP")) return int(u.GroupOP);
    if (c == QLatin1String("LogOP")) return int(u.LogOP);
    if (c == QLatin1String("EmapOP")) return int(u.EmapOP);
    if (c == QLatin1String("LocalRecScheOP")) return int(u.LocalRecScheOP);
    if (c == QLatin1String("AlarmConfig")) return int(u.AlarmConfig);
    if (c == QLatin1String("GetReportOP")) return int(u.GetReportOP);
    if (c == QLatin1String("VehicleOP")) return int(u.VehicleOP);
    if (c == QLatin1String("FaceOP")) return int(u.FaceOP);
    if (c == QLatin1String("AISearchOP")) return int(u.AISearchOP);
    if (c == QLatin1String("DataAnalyzeOP")) return int(u.DataAnalyzeOP);
    if (c == QLatin1String("TopologyOP")) return int(u.TopologyOP);
    if (c == QLatin1String("AttendanceOP")) return int(u.AttendanceOP);
    if (c == QLatin1String("AISceneOP")) return int(u.AISceneOP);
    if (c == QLatin1String("AIConfigOP")) return int(u.AIConfigOP);
    return QVariant();
}

quint8 flag(const QSqlQuery* q, int i)
{
    return q->value(i).toInt() != 0 ? 1 : 0;
}

// Builds an account from columns 0 to 24 of the current row.
ZTUser* userFromRow(const QSqlQuery* q)
{
    auto* u = new ZTUser;
    u->ID = q->value(0).toLongLong();
    u->Name = q->value(1).toString();
    u->Password = q->value(2).toString();
    u->Type = quint8(q->value(3).toInt());
    u->LoginTimes = q->value(4).toULongLong();
    u->LastLoginTime = q->value(5).toString();
    u->DeviceOP = flag(q, 6);
    u->GroupOP = flag(q, 7);
    u->LogOP = flag(q, 8);
    u->EmapOP = flag(q, 9);
    u->LocalRecScheOP = flag(q, 10);
    u->AlarmConfig = flag(q, 11);
    u->GetReportOP = flag(q, 12);
    u->AutoLogin = flag(q, 13);
    u->RememberPwd = flag(q, 14);
    u->PwdLength = q->value(15).toInt();
    u->LastLoginPwd = q->value(16).toString();
    u->VehicleOP = flag(q, 17);
    u->FaceOP = flag(q, 18);
    u->AISearchOP = flag(q, 19);
    u->DataAnalyzeOP = flag(q, 20);
    u->TopologyOP = flag(q, 21);
    u->AttendanceOP = flag(q, 22);
    u->AISceneOP = flag(q, 23);
    u->AIConfigOP = flag(q, 24);
    return u;
}

// Runs one prepared statement with bound values on the "base" worker and
// hands the query to `then` on the worker thread. False when the job could
// not run to its end; `ok` carries the statement's own result.
template <typename Then>
bool runStatement(const QString& sql, const QVariantList& values, bool& ok, Then then)
{
    ok = false;
    return ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        ztSqlStatement statement(db, sql);
        for (const QVariant& v : values)
            statement.bind(v);
        ok = statement.exec();
        then(&statement.query(), ok);
    });
}

} // namespace

ZTUserTable::ZTUserTable(QObject* parent)
    : QObject(parent)
{
}

ZTUserTable::~ZTUserTable() = default;

bool ZTUserTable::addUser(ZTUser* user)
{
    if (!user)
        return false;
    user->ID = 0;
    if (user->Password.isEmpty()) {
        qWarning() << "user not added: no stored password";
        m_ok = false;
        return false;
    }
    QVariantList values;
    for (const QString& c : kInsertColumns)
        values << columnValue(*user, c);
    const QString sql = ztSqlStatement::insertSql(QStringLiteral("TUser"), kInsertColumns);
    bool ok = false;
    m_ok = false;
    m_newId = 0;
    runStatement(sql, values, ok, [this](QSqlQuery* q, bool r) { OnUserTableOPResult(q, r, DBOperation_Insert); });
    if (m_ok)
        user->ID = m_newId;
    return m_ok && m_newId != 0;
}

bool ZTUserTable::modifyUser(const ZTUser& user)
{
    m_ok = false;
    if (user.Password.isEmpty()) {
        qWarning() << "user not modified: no stored password";
        return false;
    }
    QVariantList values;
    for (const QString& c : kUpdateColumns)
        values << columnValue(user, c);
    values << qlonglong(user.ID);
    const QString sql = ztSqlStatement::updateSql(QStringLiteral("TUser"), kUpdateColumns, QStringLiteral("ID = ?"));
    bool ok = false;
    int changed = 0;
    runStatement(sql, values, ok, [&changed](QSqlQuery* q, bool r) { changed = r ? q->numRowsAffected() : 0; });
    m_ok = ok && changed > 0;
    return m_ok;
}

bool ZTUserTable::modifyUserAutoLogin(const ZTUser& user)
{
    bool ok = false;
    int changed = 0;
    runStatement(QStringLiteral("update TUser set AutoLogin = ? where ID = ?;"),
                 {int(user.AutoLogin ? 1 : 0), qlonglong(user.ID)}, ok,
                 [&changed](QSqlQuery* q, bool r) { changed = r ? q->numRowsAffected() : 0; });
    m_ok = ok && changed > 0;
    return m_ok;
}

bool ZTUserTable::deleteUser(qint64 id)
{
    bool ok = false;
    int changed = 0;
    runStatement(QStringLiteral("delete from TUser where ID = ?;"), {qlonglong(id)}, ok,
                 [&changed](QSqlQuery* q, bool r) { changed = r ? q->numRowsAffected() : 0; });
    return ok && changed > 0;
}

bool ZTUserTable::deleteUser(const QString& name)
{
    bool ok = false;
    int changed = 0;
    runStatement(QStringLiteral("delete from TUser where Name = ?;"), {name}, ok,
                 [&changed](QSqlQuery* q, bool r) { changed = r ? q->numRowsAffected() : 0; });
    return ok && changed > 0;
}

QList<ZTUser*> ZTUserTable::getSubUsers()
{
    bool ok = false;
    m_ok = false;
    m_scratch.clear();
    runStatement(QStringLiteral("select %1 from TUser where Type = ?;").arg(QLatin1String(kSelectColumns)), {1}, ok,
                 [this](QSqlQuery* q, bool r) { OnUserTableOPResult(q, r, DBOperation_Users); });
    m_result = m_ok ? m_scratch : QList<ZTUser*>();
    if (!m_ok)
        qDeleteAll(m_scratch);
    m_scratch.clear();
    return m_result;
}

QList<ZTUser*> ZTUserTable::getAllUsers()
{
    bool ok = false;
    m_ok = false;
    m_scratch.clear();
    runStatement(QStringLiteral("select %1 from TUser where Type = ? or Type = ?;").arg(QLatin1String(kSelectColumns)),
                 {0, 1}, ok, [this](QSqlQuery* q, bool r) { OnUserTableOPResult(q, r, DBOperation_Users); });
    m_result = m_ok ? m_scratch : QList<ZTUser*>();
    if (!m_ok)
        qDeleteAll(m_scratch);
    m_scratch.clear();
    return m_result;
}

QStringList ZTUserTable::getRecentUserNames()
{
    bool ok = false;
    m_ok = false;
    m_names.clear();
    runStatement(QStringLiteral("select Name from TUser order by LastLoginTime desc;"), {}, ok,
                 [this](QSqlQuery* q, bool r) { OnUserTableOPResult(q, r, DBOperation_Names); });
    return m_ok ? m_names : QStringList();
}

int ZTUserTable::allUserCount()
{
    return getRecentUserNames().size();
}

ZTUser* ZTUserTable::getUser(const QString& name)
{
    m_ok = false;
    m_curUser = nullptr;
    bool ok = false;
    runStatement(QStringLiteral("select %1 from TUser where Name = ?;").arg(QLatin1String(kSelectColumns)), {name}, ok,
                 [this](QSqlQuery* q, bool r) { OnUserTableOPResult(q, r, DBOperation_User); });
    return m_ok ? m_curUser : nullptr;
}

ZTUser* ZTUserTable::getSuperUser()
{
    m_ok = false;
    m_curUser = nullptr;
    bool ok = false;
    runStatement(QStringLiteral("select %1 from TUser where Type = ?;").arg(QLatin1String(kSelectColumns)), {0}, ok,
                 [this](QSqlQuery* q, bool r) { OnUserTableOPResult(q, r, DBOperation_User); });
    return m_ok ? m_curUser : nullptr;
}

void ZTUserTable::OnUserTableOPResult(QSqlQuery* query, bool ok, DBOperation op)
{
    switch (op) {
    case DBOperation_Insert:
        m_ok = ok;
        m_newId = (ok && query) ? query->lastInsertId().toLongLong() : 0;
        break;
    case DBOperation_Update:
        m_ok = ok;
        break;
    case DBOperation_Users:
        m_ok = ok;
        if (ok && query) {
            m_scratch.clear();
            while (query->next())
                m_scratch.append(userFromRow(query));
        }
        break;
    case DBOperation_User:
        m_ok = ok;
        m_curUser = nullptr;
        if (ok && query && query->next())
            m_curUser = userFromRow(query);
        break;
    case DBOperation_Names:
        m_ok = ok;
        if (ok && query) {
            m_names.clear();
            while (query->next())
                m_names.append(query->value(0).toString());
        }
        break;
    }
}

bool ZTUserTable::checkPwd(ZTUser* user)
{
    if (!user)
        return false;
    return user->LastLoginPwd == user->Password;
}

void ZTUserTable::repairUserReghtsTable(QSqlQuery* query)
{
    if (!query)
        return;
    for (const QString& col : kAddedRights) {
        if (query->exec(QStringLiteral("SELECT %1 FROM TUser").arg(col)))
            continue;
        if (!query->exec(QStringLiteral("ALTER TABLE TUser ADD %1 INTEGER").arg(col)))
            continue;
        query->exec(QStringLiteral("UPDATE TUser SET %1 = 1").arg(col));
    }
    query->finish();
}
