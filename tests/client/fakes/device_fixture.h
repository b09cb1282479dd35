// Fills a working base.db with N devices, each with its own group under the
// top group and its channels, in one statement run by the sqlcipher tool
// (before the client reads the tables). Device i (from 1) has id i, name
// "Device <i>", address 10.<i/250>.<i%250>.1 (or the given address), the
// port given, group id i + 1 and channels 0 .. channelsPerDevice-1.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zt_fake {

class ClientDatabases;

struct DeviceFixtureSpec {
    int devices = 10;
    int channelsPerDevice = 16;
    int vendor = 0;             // VendorType of every device
    QString address;            // one address for all devices; empty: 10.x.y.1
    int port = 9000;
    bool topGroup = true;       // false: the top group's row is removed
    // Account of every device, written in its stored (encrypted) form.
    QString user, password;
    // Port of device i at ports[i - 1] (devices beyond the list: port), and
    // its own account at users[i - 1], passwords[i - 1] when given.
    QList<int> ports;
    QStringList users, passwords;
    // 0 or 1: every device's EnableHttpCheck (the HTTP API tried first);
    // -1 keeps the table's default.
    int enableHttpCheck = -1;
};

class DeviceFixture
{
public:
    // True when the tool wrote every row.
    static bool write(const ClientDatabases& dbs, const DeviceFixtureSpec& spec);
    // The statements write() runs (for a plain SQLite file as well).
    static QString statements(const DeviceFixtureSpec& spec);
};

} // namespace zt_fake
