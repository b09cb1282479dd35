// What the attendance tests share: fresh databases, the rows the sqlcipher
// tool reads from them, and waiting for a store's report.
#pragma once

#include "client_databases.h"
#include "inprocess_test.h"

#include <QStringList>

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

} // namespace attendancetest
