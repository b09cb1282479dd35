// Merges what an earlier installation left in "backup" of the data folder:
// its settings file into the current one (the current values win, the backup
// only adds missing keys and an offered language), and its "base.db" into a
// freshly created one (all rows of every table both have).
//
// The backup's table and column names are written into the statements as
// quoted identifiers (embedded quotes doubled); values are always bound.
#pragma once

#include <QString>

class QSqlDatabase;
class QSqlQuery;

class CMergerCfgAndDatabase
{
public:
    static bool MergerConfig(const QString& currentPath, const QString& backupPath, bool deleteBackup);
    // False when a table could not be merged; the backup file is never deleted.
    // A backup that plain SQLite cannot read (an encrypted "base" of an earlier
    // installation) is opened with the cipher driver and the configured key.
    static bool MergerDatabase(const QString& currentPath, const QString& backupPath, bool deleteBackup);
    static bool MergerTwoTable(QSqlQuery* backup, QSqlQuery* current, const QString& table);
    // Closes the open connections among the two and forgets them; with the
    // flag also deletes the backup file.
    static void CloseDbAndDelFile(QSqlDatabase* backup, QSqlDatabase* current, const QString& backupPath,
                                  bool deleteBackup);

    // name as a quoted SQL identifier: "a""b" for a"b.
    static QString quoteIdentifier(const QString& name);
};
