// One prepared statement of a table job on the job's connection: values are
// bound by position, never pasted into the text. A failure is logged ("sql
// errno:" with the driver's text, "sql :" with the statement) and fails the
// job's running transaction (or savepoint), so its commit rolls back.
#pragma once

#include "ztdatabase.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class DataBaseWrap;

// The worker of "base", where the client's own tables live.
DataBaseWrap* ztBaseDB();

class ztSqlStatement
{
public:
    ztSqlStatement(ztDataBase* db, const QString& sql);

    ztSqlStatement& bind(const QVariant& value);
    bool exec();
    // The row id the last successful insert got.
    qint64 lastInsertId() const;
    QSqlQuery& query() { return m_query; }

    // Prepares, binds and executes in one call.
    static bool run(ztDataBase* db, const QString& sql, const QVariantList& values);

    // Statement texts from a table's column list, one "?" per column in the
    // list's order (bind the values in the same order):
    // "insert into T (a, b) values (?, ?);"
    static QString insertSql(const QString& table, const QStringList& columns);
    // "update T set a = ?, b = ? where <where>;" (the where's own marks bind last)
    static QString updateSql(const QString& table, const QStringList& columns, const QString& where);

private:
    ztDataBase* m_db;
    QSqlQuery m_query;
    bool m_prepared = false;
    int m_next = 0;
};
