#include "ztsqlstatement.h"

#include "databasework.h"
#include "ztdebuglog.h"

#include <QSqlError>
#include <QtDebug>

DataBaseWrap* ztBaseDB()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("base"));
}

ztSqlStatement::ztSqlStatement(ztDataBase* db, const QString& sql)
    : m_db(db)
    , m_query(db ? db->getDB() : QSqlDatabase())
{
    if (!db || !db->isOpen()) {
        qWarning() << "The local database is not open: a change was not made";
        qCDebug(ztDebugLog).noquote() << "statement:" << sql;
        return;
    }
    m_query.setForwardOnly(true);
    m_prepared = m_query.prepare(sql);
    if (!m_prepared) {
        qWarning().noquote() << "The local database refused a change:" << m_query.lastError().databaseText();
        qCDebug(ztDebugLog).noquote() << "statement:" << sql;
        db->markFailed();
    }
}

ztSqlStatement& ztSqlStatement::bind(const QVariant& value)
{
    if (m_prepared)
        m_query.bindValue(m_next, value);
    ++m_next;
    return *this;
}

bool ztSqlStatement::exec()
{
    if (!m_prepared) {
        if (m_db)
            m_db->markFailed();
        return false;
    }
    return m_db->execQuery(m_query);
}

qint64 ztSqlStatement::lastInsertId() const
{
    return m_query.lastInsertId().toLongLong();
}

bool ztSqlStatement::run(ztDataBase* db, const QString& sql, const QVariantList& values)
{
    ztSqlStatement statement(db, sql);
    for (const QVariant& v : values)
        statement.bind(v);
    return statement.exec();
}

QString ztSqlStatement::insertSql(const QString& table, const QStringList& columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into %1 (%2) values (%3);")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString ztSqlStatement::updateSql(const QString& table, const QStringList& columns, const QString& where)
{
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral(" = ?");
    return QStringLiteral("update %1 set %2 where %3;").arg(table, sets.join(QStringLiteral(", ")), where);
}
