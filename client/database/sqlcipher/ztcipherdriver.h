// Qt SQL driver over a statically linked SQLCipher.
//
// The driver is registered as "SQLITECIPHER". A connection opens an existing
// database file; the password given to QSqlDatabase is the key, handed to
// sqlite3_key (never put into SQL text). Connect options:
//   QSQLITE_CREATE_KEY         a plain file is encrypted with the password
//                              before it is opened (a freshly copied template)
//   QSQLITE_USE_CIPHER=sqlcipher  the only cipher there is; other names fail
//   QSQLITE_BUSY_TIMEOUT=ms    busy timeout, 5000 ms by default
//   QSQLITE_OPEN_READONLY      open read-only
// SQLCipher's default page format is kept, so the `sqlcipher` tool opens the
// file with the same passphrase.
#pragma once

#include <QSqlDriver>
#include <QSqlError>

struct sqlite3;
class ZtCipherResult;

class ZtCipherDriver : public QSqlDriver
{
public:
    explicit ZtCipherDriver(QObject* parent = nullptr);
    ~ZtCipherDriver() override;

    bool hasFeature(DriverFeature f) const override;
    bool open(const QString& db, const QString& user, const QString& password,
              const QString& host, int port, const QString& connOpts) override;
    void close() override;
    QSqlResult* createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString& table) const override;
    QSqlIndex primaryIndex(const QString& table) const override;
    QString escapeIdentifier(const QString& identifier, IdentifierType type) const override;

    sqlite3* connection() const { return m_db; }

private:
    friend class ZtCipherResult;
    bool execSimple(const char* sql, QSqlError::ErrorType type, const QString& what);

    sqlite3* m_db = nullptr;
    // Statements must be finalised before the connection closes.
    mutable QList<ZtCipherResult*> m_results;
};

namespace ztcipher {

// Points in the keying of a plain file where a test may make it fail.
enum class KeyingStage {
    Exported, // the encrypted copy is written, the original not yet replaced
};
// Returns true to make the keying fail at that stage. Null: no faults.
using FaultHook = bool (*)(KeyingStage);
void setKeyingFaultHook(FaultHook hook);

} // namespace ztcipher
