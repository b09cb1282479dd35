#include "device_fixture.h"

#include "client_databases.h"
#include "ztcipher.h"

namespace zt_fake {

QString DeviceFixture::statements(const DeviceFixtureSpec& s)
{
    const QString address = s.address.isEmpty()
                                ? QStringLiteral("'10.' || (n / 250) || '.' || (n % 250) || '.1'")
                                : QStringLiteral("'%1'").arg(QString(s.address).replace(QLatin1Char('\''), QLatin1String("''")));
    QString sql = QStringLiteral(
        "BEGIN;"
        "WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < %1) "
        "INSERT INTO TGroup (ID, Name, parentID) SELECT n + 1, 'Device ' || n, 1 FROM d;"
        "WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < %1) "
        "INSERT INTO TDevice (ID, Name, Address, Port, ChannelNum, FactoryType, GroupID, EquipmentType) "
        "SELECT n, 'Device ' || n, %2, %3, %4, %5, n + 1, 'NVR' FROM d;"
        "WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < %1), "
        "c(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM c WHERE k + 1 < %4) "
        "INSERT INTO TGroupChannel (Name, GroupID, DeviceID, NO, StreamType) "
        "SELECT 'Device ' || n || '_CH' || (k + 1), n + 1, n, k, 1 FROM d, c ORDER BY n, k;")
                      .arg(s.devices)
                      .arg(address)
                      .arg(s.port)
                      .arg(s.channelsPerDevice)
                      .arg(s.vendor);
    auto quoted = [](const QString& t) { return QString(t).replace(QLatin1Char('\''), QLatin1String("''")); };
    if (!s.user.isEmpty() || !s.password.isEmpty())
        sql += QStringLiteral("UPDATE TDevice SET User = '%1', Password = '%2';")
                   .arg(quoted(ZTCipher::MEncrypt(s.user)), quoted(ZTCipher::MEncrypt(s.password)));
    for (int i = 0; i < s.ports.size(); ++i)
        sql += QStringLiteral("UPDATE TDevice SET Port = %1 WHERE ID = %2;").arg(s.ports.at(i)).arg(i + 1);
    for (int i = 0; i < qMin(s.users.size(), s.passwords.size()); ++i)
        sql += QStringLiteral("UPDATE TDevice SET User = '%1', Password = '%2' WHERE ID = %3;")
                   .arg(quoted(ZTCipher::MEncrypt(s.users.at(i))), quoted(ZTCipher::MEncrypt(s.passwords.at(i))))
                   .arg(i + 1);
    if (s.enableHttpCheck >= 0)
        sql += QStringLiteral("UPDATE TDevice SET EnableHttpCheck = %1;").arg(s.enableHttpCheck ? 1 : 0);
    if (!s.topGroup)
        sql += QStringLiteral("DELETE FROM TGroup WHERE ID = 1;");
    sql += QStringLiteral("COMMIT;");
    return sql;
}

bool DeviceFixture::write(const ClientDatabases& dbs, const DeviceFixtureSpec& spec)
{
    int code = -1;
    dbs.sqlcipher(statements(spec), &code);
    if (code != 0)
        return false;
    const QString count = dbs.sqlcipher(QStringLiteral("SELECT count(*) FROM TDevice;")).trimmed();
    return count.endsWith(QString::number(spec.devices));
}

} // namespace zt_fake
