// What the attendance tests share: fresh databases, the rows the sqlcipher
// tool reads from them, and waiting for a store's report.
#pragma once

#include "client_databases.h"
#include "inprocess_test.h"
#include "ztclock.h"

#include <QDateTime>

#include <QStringList>

#include <ctime>
#include <memory>

namespace attendancetest {

// A fresh "base" and "Alarm" of the application folder's templates.
inline std::unique_ptr<zt_fake::ClientDatabases> freshDatabases()
{
    return std::make_unique<zt_fake::ClientDatabases>(clienttest::appDir());
}

// The rows of a query on the keyed "base", one a line, columns split by "|"
// (the tool's "ok" of the key left out).
inline QStringList rows(const zt_fake::ClientDatabases& dbs, const QString& sql)
{
    zt_fake::ClientDatabases::flush();
    QStringList out = dbs.sqlcipher(sql).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!out.isEmpty() && out.first() == QLatin1String("ok"))
        out.removeFirst();
    return out;
}

// The process's zone for a while (the suite runs under others too).
class Zone
{
public:
    explicit Zone(const char* tz) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~Zone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

struct PinnedClock {
    explicit PinnedClock(const QDateTime& at) { ZtClock::setClock([at] { return at; }); }
    ~PinnedClock() { ZtClock::setClock({}); }
};

} // namespace attendancetest
