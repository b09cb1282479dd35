#include "cmergercfganddatabase.h"

#include "ztdbsettings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVector>
#include <QtDebug>

namespace {

const char kBackConnection[] = "sqlite_connection_back";
const char kCurConnection[] = "sqlite_connection";
const char kLanguageCurrent[] = "function-customize/LanguageCurrent";
const char kLanguageMask[] = "function-customize/LanguageMask";

struct Column {
    QString name;
    QString type;
};

bool readColumns(QSqlQuery* q, const QString& table, QVector<Column>* out)
{
    if (!q->exec(QStringLiteral("PRAGMA table_info(%1)").arg(CMergerCfgAndDatabase::quoteIdentifier(table)))) {
        qWarning() << "merge: table information failed:" << q->lastError().text();
        return false;
    }
    while (q->next())
        out->append(Column{q->value(1).toString(), q->value(2).toString()});
    return true;
}

// Tables only, in the order the database keeps them.
bool readTables(QSqlDatabase& db, QStringList* out)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid")))
        return false;
    while (q.next())
        out->append(q.value(0).toString());
    return true;
}

// The value as the current table gets it: INTEGER columns as 64-bit numbers,
// binary and real values with their own type, everything else as text.
QVariant carried(const QVariant& v, const QString& declaredType)
{
    if (declaredType == QLatin1String("INTEGER")) {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        return QVariant(ok ? n : qlonglong(0));
    }
    if (v.isNull())
        return QVariant(QString(""));
    if (v.type() == QVariant::ByteArray || v.type() == QVariant::Double)
        return v;
    return QVariant(v.toString());
}

} // namespace

QString CMergerCfgAndDatabase::quoteIdentifier(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool CMergerCfgAndDatabase::MergerConfig(const QString& currentPath, const QString& backupPath, bool deleteBackup)
{
    if (!QFileInfo::exists(backupPath))
        return true;
    {
        QSettings current(currentPath, QSettings::IniFormat);
        QSettings backup(backupPath, QSettings::IniFormat);
        const QStringList currentKeys = current.allKeys();
        QStringList backupKeys = backup.allKeys();

        if (backupKeys.contains(QLatin1String(kLanguageCurrent))) {
            const uint mask = current.value(QLatin1String(kLanguageMask), 1u).toUInt();
            const uint language = backup.value(QLatin1String(kLanguageCurrent), 1u).toUInt();
            if (mask & language)
                current.setValue(QLatin1String(kLanguageCurrent), language);
        }
        for (const QString& k : currentKeys)
            backupKeys.removeAll(k);
        for (const QString& k : backupKeys)
            current.setValue(k, backup.value(k));
    }
    if (deleteBackup)
        QFile::remove(backupPath);
    return true;
}

void CMergerCfgAndDatabase::CloseDbAndDelFile(QSqlDatabase* backup, QSqlDatabase* current, const QString& backupPath,
                                              bool deleteBackup)
{
    for (QSqlDatabase* db : {backup, current}) {
        if (!db || !db->isValid())
            continue;
        const QString name = db->connectionName();
        if (db->isOpen())
            db->close();
        *db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    if (deleteBackup)
        QFile::remove(backupPath);
}

bool CMergerCfgAndDatabase::MergerDatabase(const QString& currentPath, const QString& backupPath, bool)
{
    if (!QFileInfo::exists(backupPath))
        return true;

    QSqlDatabase back = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kBackConnection));
    back.setDatabaseName(backupPath);
    back.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QSqlDatabase cur = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kCurConnection));
    cur.setDatabaseName(currentPath);
    if (!back.open() || !cur.open()) {
        CloseDbAndDelFile(&back, &cur, backupPath, false);
        return true;
    }

    QStringList backTables;
    QStringList curTables;
    if (!readTables(back, &backTables)) {
        // Not a plain SQLite file: an earlier installation's encrypted "base".
        CloseDbAndDelFile(&back, nullptr, backupPath, false);
        back = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), QLatin1String(kBackConnection));
        back.setDatabaseName(backupPath);
        back.setPassword(ZTDbSettings::baseKey());
        back.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        backTables.clear();
        if (!back.open() || !readTables(back, &backTables)) {
            qWarning() << "merge: backup database cannot be read:" << back.lastError().text();
            CloseDbAndDelFile(&back, &cur, backupPath, false);
            return true;
        }
    }
    if (!readTables(cur, &curTables)) {
        CloseDbAndDelFile(&back, &cur, backupPath, false);
        return true;
    }

    bool ok = true;
    {
        QSqlQuery qBack(back);
        QSqlQuery qCur(cur);
        for (const QString& table : backTables) {
            if (table == QLatin1String("sqlite_sequence") || table == QLatin1String("sqlite_stat1")
                || table.contains(QLatin1String("old"), Qt::CaseInsensitive))
                continue;
            if (!curTables.contains(table))
                continue;
            if (!MergerTwoTable(&qBack, &qCur, table)) {
                qWarning() << "merge: table not merged:" << table;
                ok = false;
                break;
            }
        }
    }
    CloseDbAndDelFile(&back, &cur, backupPath, false);
    return ok;
}

bool CMergerCfgAndDatabase::MergerTwoTable(QSqlQuery* backup, QSqlQuery* current, const QString& table)
{
    QVector<Column> backCols;
    QVector<Column> curCols;
    if (!readColumns(backup, table, &backCols) || !readColumns(current, table, &curCols))
        return false;

    bool samePositions = backCols.size() == curCols.size();
    for (int i = 0; samePositions && i < backCols.size(); ++i)
        samePositions = backCols[i].name == curCols[i].name;
    if (!samePositions) {
        for (const Column& c : backCols) {
            bool found = false;
            for (const Column& k : curCols)
                found = found || k.name == c.name;
            if (!found) {
                qWarning() << "merge: column" << c.name << "missing in the current table" << table;
                return false;
            }
        }
    }

    QStringList names;
    QStringList marks;
    for (const Column& c : backCols) {
        names << quoteIdentifier(c.name);
        marks << QStringLiteral("?");
    }
    const QString quotedTable = quoteIdentifier(table);
    if (!backup->exec(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QLatin1Char(',')), quotedTable))) {
        qWarning() << "merge: select failed:" << backup->lastError().text();
        return false;
    }
    const QString insert = samePositions
        ? QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quotedTable, marks.join(QLatin1Char(',')))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(quotedTable, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    if (!current->prepare(insert)) {
        qWarning() << "merge: insert cannot be prepared:" << current->lastError().text();
        return false;
    }
    while (backup->next()) {
        for (int i = 0; i < backCols.size(); ++i)
            current->bindValue(i, carried(backup->value(i), backCols[i].type));
        if (!current->exec()) {
            qWarning() << "merge: insert failed:" << current->lastError().text();
            return false;
        }
    }
    return true;
}
