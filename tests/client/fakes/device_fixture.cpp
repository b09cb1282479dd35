/*
 * Builds the fixture as SQL text and runs it through the sqlcipher tool. statements() gives
 * everything as one transaction; write() runs the same text without the per-device lists, then
 * sends those rows in batches of their own and finally counts the devices. Both take the
 * per-device rows from perDevice(), which must run after the rows of TDevice exist.
 */
#include "device_fixture.h"

#include "client_databases.h"
#include "ztcipher.h"

namespace zt_fake {

namespace {

// Doubles single quotes for use inside an SQL literal: it's becomes it''s.
QString quoted(const QString& t)
{
    return QString(t).replace(QLatin1Char('\''), QLatin1String("''"));
}

// The own ports and accounts of devices from + 1 .. from + count.
QString perDevice(const DeviceFixtureSpec& s, int from, int count)
{
    // List index i belongs to device ID i + 1: from 200 with count 200 covers indexes 200 to 399,
    // so IDs 201 to 400. A shorter list just ends early, and accounts stop at the shorter of users
    // and passwords.
    QString sql;
    for (int i = from; i < qMin(s.ports.size(), from + count); ++i)
        sql += QStringLiteral("UPDATE TDevice SET Port = %1 WHERE ID = %2;").arg(s.ports.at(i)).arg(i + 1);
    for (int i = from; i < qMin(qMin(s.users.size(), s.passwords.size()), from + count); ++i)
        sql += QStringLiteral("UPDATE TDevice SET User = '%1', Password = '%2' WHERE ID = %3;")
                   .arg(quoted(ZTCipher::MEncrypt(s.users.at(i))), quoted(ZTCipher::MEncrypt(s.passwords.at(i))))
                   .arg(i + 1);
    return sql;
}

// Devices whose own rows go to the tool in one argument (which the system
// caps at 128 KiB).
constexpr int kDevicesPerBatch = 200;

} // namespace

QString DeviceFixture::statements(const DeviceFixtureSpec& s)
{
    const QString address = s.address.isEmpty()
                                ? QStringLiteral("'10.' || (n / 250) || '.' || (n % 250) || '.1'")
                                : QStringLiteral("'%1'").arg(QString(s.address).replace(QLatin1Char('\''), QLatin1String("''")));
    // d counts devices from 1 and c counts channels from 0. Group ID 1 is the top group, hence n +
    // 1: device 3 sits in group 4, and its first channel is 'Device 3_CH1' with NO 0.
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
    // Has no WHERE, so it writes every row; it must come before perDevice(), whose own accounts
    // then replace it.
    if (!s.user.isEmpty() || !s.password.isEmpty())
        sql += QStringLiteral("UPDATE TDevice SET User = '%1', Password = '%2';")
                   .arg(quoted(ZTCipher::MEncrypt(s.user)), quoted(ZTCipher::MEncrypt(s.password)));
    sql += perDevice(s, 0, s.devices);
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
    // With the lists emptied, the first command's length hardly depends on the number of devices.
    DeviceFixtureSpec shared = spec;
    shared.ports.clear();
    shared.users.clear();
    shared.passwords.clear();
    dbs.sqlcipher(statements(shared), &code);
    if (code != 0)
        return false;
    for (int from = 0; from < spec.devices; from += kDevicesPerBatch) {
        const QString rows = perDevice(spec, from, kDevicesPerBatch);
        // The lists are filled from the front, so one empty batch means the later ones are empty
        // too.
        if (rows.isEmpty())
            break;
        dbs.sqlcipher(QStringLiteral("BEGIN;%1COMMIT;").arg(rows), &code);
        if (code != 0)
            return false;
    }
    const QString count = dbs.sqlcipher(QStringLiteral("SELECT count(*) FROM TDevice;")).trimmed();
    return count.endsWith(QString::number(spec.devices));
}

} // namespace zt_fake
