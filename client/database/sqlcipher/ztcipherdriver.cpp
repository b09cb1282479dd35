/*
 * Gives Qt's SQL classes access to SQLite databases encrypted with SQLCipher, through a driver and
 * its result class. open() reads the connection options, on request turns a plain file into an
 * encrypted one, then opens, keys and test-reads the database. Queries on the connection get a
 * ZtCipherResult, which prepares, binds and steps one statement and buffers the rows it has read,
 * so a cursor can move back over rows SQLite delivers forwards. The driver lists its live results,
 * and close() finalizes their statements before it closes the handle they share. Derived keys sit
 * in a small process-wide cache behind a mutex, as connections may be opened on several threads.
 */
#include "ztcipherdriver.h"

#include "ztpbkdf2.h"

// Must stand before the include: the SQLCipher header declares its key functions, such as
// sqlite3_key_v2, only when this is defined.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>
#include <QVector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ztcipher {
// Atomic because the hook can be set on one thread while a database is being keyed on another.
// Null means no stage fails.
static std::atomic<FaultHook> g_faultHook{nullptr};
void setKeyingFaultHook(FaultHook hook) { g_faultHook.store(hook); }
static bool faultAt(KeyingStage stage)
{
    // Loaded once into a local, so the test and the call use the same pointer even if the hook is
    // replaced in between.
    FaultHook h = g_faultHook.load();
    return h && h(stage);
}
} // namespace ztcipher

namespace {

// With a handle the text is that of the last call made on it, so this has to run before a
// finalize, reset or close can change it. Without a handle the general text for rc is used. The
// number goes into the error as its native code.
QSqlError makeError(sqlite3* db, const QString& what, QSqlError::ErrorType type, int rc)
{
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return QSqlError(what, QString::fromUtf8(msg), type, QString::number(rc));
}

// Maps a declared column type to a Qt type by the first substring that matches: BIGINT gives
// LongLong, DOUBLE PRECISION gives Double, VARCHAR(20) falls through to String. Values that are
// not NULL don't depend on this, since captureRow() goes by the type stored in the row; it sets
// the field types in records and the type of a NULL.
QVariant::Type typeFromDecl(const char* decl)
{
    // An expression such as count(*) has no declared type, and SQLite returns null for it.
    if (!decl)
        return QVariant::String;
    const QString t = QString::fromLatin1(decl).toLower();
    if (t.contains(QLatin1String("int")))
        return QVariant::LongLong;
    if (t.contains(QLatin1String("real")) || t.contains(QLatin1String("floa")) || t.contains(QLatin1String("doub"))
        || t.contains(QLatin1String("numeric")))
        return QVariant::Double;
    if (t.contains(QLatin1String("blob")))
        return QVariant::ByteArray;
    if (t.contains(QLatin1String("bool")))
        return QVariant::Bool;
    return QVariant::String;
}

// Runs one statement without parameters on a raw handle; used while keying.
int execRaw(sqlite3* db, const char* sql)
{
    // No callback is passed, so rows a statement yields are dropped and just the result code comes
    // back.
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Opening a file does not read it, so a real query is needed to load the first page. On a handle
// without a key that fails for an encrypted file, while a zero-length file passes as an empty
// plain database.
bool readsAsPlain(sqlite3* db)
{
    return execRaw(db, "SELECT count(*) FROM sqlite_master") == SQLITE_OK;
}

} // namespace

// ---------------------------------------------------------------------------

class ZtCipherResult : public QSqlResult
{
public:
    explicit ZtCipherResult(const ZtCipherDriver* drv)
        : QSqlResult(drv), m_drv(drv)
    {
        // Registers the result so that close() can reach its statement: sqlite3_close refuses a
        // handle that still has unfinalized statements.
        m_drv->m_results.append(this);
    }
    ~ZtCipherResult() override
    {
        finalize();
        // Null after driverGone(); the driver may no longer exist then, so its list must not be
        // touched.
        if (m_drv)
            m_drv->m_results.removeAll(this);
    }
    // Drops statement and rows together. It may be called repeatedly, and with m_done set nothing
    // is stepped until run() starts a new statement.
    void finalize()
    {
        if (m_stmt) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
        m_rows.clear();
        m_done = true;
    }
    // Called by the driver's close(). The object itself still belongs to its query and may outlive
    // the driver; with m_drv null, connection() returns null and later calls fail with an error
    // instead of using a closed handle.
    void driverGone()
    {
        finalize();
        m_drv = nullptr;
    }

protected:
    // Path for a query executed directly from its text. No values are bound, so placeholders in
    // the text would be read as NULL.
    bool reset(const QString& query) override
    {
        if (!prepare(query))
            return false;
        return run(false);
    }

    bool prepare(const QString& query) override
    {
        // The previous statement goes first, since m_stmt is overwritten below and would leak
        // otherwise.
        finalize();
        setActive(false);
        setSelect(false);
        setAt(QSql::BeforeFirstRow);
        sqlite3* db = connection();
        if (!db) {
            setLastError(QSqlError(QStringLiteral("Unable to prepare statement"), QStringLiteral("connection is not open"),
                                   QSqlError::ConnectionError));
            return false;
        }
        const QByteArray sql = query.toUtf8();
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.constData(), sql.size(), &m_stmt, &tail);
        if (rc != SQLITE_OK) {
            // The message is read from the handle before finalize() runs.
            setLastError(makeError(db, QStringLiteral("Unable to prepare statement"), QSqlError::StatementError, rc));
            finalize();
            return false;
        }
        // One statement per query: a second one would silently be dropped.
        if (tail) {
            // The tail starts behind the first statement. Blanks and semicolons may follow, so
            // "DELETE FROM t; " passes, while "DELETE FROM t; DELETE FROM u" is refused before
            // either one has run.
            while (*tail == ' ' || *tail == '\t' || *tail == '\n' || *tail == '\r' || *tail == ';')
                ++tail;
            if (*tail) {
                setLastError(QSqlError(QStringLiteral("Unable to prepare statement"),
                                       QStringLiteral("Unable to execute multiple statements at a time"),
                                       QSqlError::StatementError));
                finalize();
                return false;
            }
        }
        // An empty text or a lone comment also gets here, with m_stmt null; run() then reports
        // that there is no prepared statement.
        return true;
    }

    bool exec() override { return run(true); }

    QVariant data(int i) override
    {
        const int row = at();
        // A cursor before the first row is negative, so it yields an invalid value like a row or
        // column out of range does. isNull() therefore answers true for those too.
        if (row < 0 || row >= int(m_rows.size()) || i < 0 || i >= m_rows[size_t(row)].size())
            return QVariant();
        return m_rows[size_t(row)][i];
    }

    bool isNull(int i) override { return data(i).isNull(); }

    // Random access over a forward-only statement: steps until row i is buffered or the rows end.
    // With 2 rows buffered, fetch(4) steps up to 3 more. The cursor moves just on success, and
    // rows already buffered are served without touching SQLite.
    bool fetch(int i) override
    {
        if (i < 0 || !isActive() || !isSelect())
            return false;
        while (int(m_rows.size()) <= i && !m_done) {
            if (!stepRow())
                break;
        }
        if (i >= int(m_rows.size()))
            return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    // The position before the first row is -1, so the first call fetches row 0, which run() has
    // already captured.
    bool fetchNext() override { return fetch(at() + 1); }
    // The last row is known only once the statement has ended, so this reads the whole remaining
    // result into memory.
    bool fetchLast() override
    {
        if (!isActive() || !isSelect())
            return false;
        while (!m_done && stepRow()) {
        }
        if (m_rows.empty())
            return false;
        setAt(int(m_rows.size()) - 1);
        return true;
    }

    // Rows are stepped on demand, so their number is not known in advance; -1 tells Qt so, in line
    // with hasFeature(), which does not report QuerySize.
    int size() override { return -1; }
    int numRowsAffected() override { return m_affected; }

    QVariant lastInsertId() const override
    {
        sqlite3* db = connection();
        if (!db)
            return QVariant();
        // SQLite keeps this id per connection, not per statement: an insert made later by another
        // query on the same connection changes the answer. 0 means nothing was inserted yet and
        // becomes an invalid value.
        const qint64 id = sqlite3_last_insert_rowid(db);
        return id ? QVariant(id) : QVariant();
    }

    // Built from the prepared statement and not from the rows, so it also describes a SELECT that
    // returned nothing. Other statements get an empty record.
    QSqlRecord record() const override
    {
        QSqlRecord rec;
        if (!m_stmt || !isSelect())
            return rec;
        const int n = sqlite3_column_count(m_stmt);
        for (int c = 0; c < n; ++c) {
            QSqlField f(QString::fromUtf8(sqlite3_column_name(m_stmt, c)), typeFromDecl(sqlite3_column_decltype(m_stmt, c)));
            rec.append(f);
        }
        return rec;
    }

    // Reached through QSqlQuery::finish(). The reset ends the read, and with it the lock on the
    // file, but keeps the statement prepared, so it can be executed again without a new prepare.
    void detachFromResultSet() override
    {
        if (m_stmt)
            sqlite3_reset(m_stmt);
    }

    QVariant handle() const override { return QVariant(); }

private:
    sqlite3* connection() const { return m_drv ? m_drv->m_db : nullptr; }

    // Binds by position: value 0 goes to placeholder 1, since SQLite counts from 1. Two values for
    // three placeholders are refused here, because SQLite would run the statement with the third
    // as NULL.
    bool bindAll()
    {
        const QVector<QVariant>& values = boundValues();
        const int expected = sqlite3_bind_parameter_count(m_stmt);
        if (values.size() != expected) {
            setLastError(QSqlError(QStringLiteral("Unable to bind parameters"), QStringLiteral("Parameter count mismatch"),
                                   QSqlError::StatementError));
            return false;
        }
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            const int pos = i + 1;
            int rc = SQLITE_OK;
            // Covers null values of every type, so a null QString is stored as NULL, while an
            // empty one that is not null is stored as ''.
            if (v.isNull()) {
                rc = sqlite3_bind_null(m_stmt, pos);
            } else {
                // The cast to int lets QVariant::Type and QMetaType values share one switch; the
                // smaller integer types and Float have no QVariant::Type of their own.
                switch (int(v.type())) {
                case QVariant::Bool:
                case QVariant::Int:
                case QVariant::UInt:
                case QVariant::LongLong:
                case QVariant::ULongLong:
                case QMetaType::Short:
                case QMetaType::UShort:
                case QMetaType::Char:
                case QMetaType::UChar:
                case QMetaType::SChar:
                case QMetaType::Long:
                case QMetaType::ULong:
                    rc = sqlite3_bind_int64(m_stmt, pos, v.toLongLong());
                    break;
                case QVariant::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(m_stmt, pos, v.toDouble());
                    break;
                case QVariant::ByteArray: {
                    const QByteArray b = v.toByteArray();
                    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. It is needed here and
                    // for the texts below: the local buffers are gone before run() steps the
                    // statement.
                    rc = sqlite3_bind_blob(m_stmt, pos, b.constData(), b.size(), SQLITE_TRANSIENT);
                    break;
                }
                case QVariant::DateTime:
                    rc = sqlite3_bind_text(m_stmt, pos, v.toDateTime().toString(Qt::ISODateWithMs).toUtf8().constData(), -1,
                                           SQLITE_TRANSIENT);
                    break;
                // Whatever has no case of its own is stored as its text form. The length is passed
                // along, so the text does not end at an embedded zero character.
                default: {
                    const QByteArray s = v.toString().toUtf8();
                    rc = sqlite3_bind_text(m_stmt, pos, s.constData(), s.size(), SQLITE_TRANSIENT);
                    break;
                }
                }
            }
            if (rc != SQLITE_OK) {
                setLastError(makeError(connection(), QStringLiteral("Unable to bind parameters"), QSqlError::StatementError, rc));
                return false;
            }
        }
        return true;
    }

    // Executes the prepared statement, on its first run or again. The first step is taken here, so
    // an INSERT or UPDATE has taken effect, or failed, when this returns; for a SELECT the first
    // row is captured and fetch() steps the rest.
    bool run(bool bind)
    {
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        m_rows.clear();
        m_affected = -1;
        sqlite3* db = connection();
        if (!m_stmt || !db) {
            setLastError(QSqlError(QStringLiteral("Unable to execute statement"), QStringLiteral("no prepared statement"),
                                   QSqlError::StatementError));
            return false;
        }
        // The reset must come before the binding, as SQLite rejects new values for a statement
        // that is still running. Clearing then removes the values of the previous run.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        if (bind && !bindAll())
            return false;
        m_done = false;
        const int rc = stepRaw();
        if (rc == SQLITE_ROW) {
            captureRow();
        } else if (rc == SQLITE_DONE) {
            // Without this a fetch would step the finished statement again, and SQLite would run
            // it from the start.
            m_done = true;
            m_affected = sqlite3_changes(db);
        } else {
            // The error is taken from the handle before the reset.
            setLastError(makeError(db, QStringLiteral("Unable to fetch row"), QSqlError::StatementError, rc));
            sqlite3_reset(m_stmt);
            m_done = true;
            return false;
        }
        setSelect(sqlite3_column_count(m_stmt) > 0);
        setActive(true);
        return true;
    }

    int stepRaw() { return sqlite3_step(m_stmt); }

    // Buffers one more row. False means the end or an error; the two differ by the last error,
    // which is set only for the latter.
    bool stepRow()
    {
        if (m_done || !m_stmt)
            return false;
        const int rc = stepRaw();
        if (rc == SQLITE_ROW) {
            captureRow();
            return true;
        }
        m_done = true;
        if (rc != SQLITE_DONE)
            setLastError(makeError(connection(), QStringLiteral("Unable to fetch row"), QSqlError::ConnectionError, rc));
        // Ends the read as soon as the last row is in, so the file is not kept locked until the
        // query object goes away.
        sqlite3_reset(m_stmt);
        return false;
    }

    // Copies the current row, since SQLite's pointers to text and blobs are valid only until the
    // next step. Types are taken per value: a column declared INTEGER that holds text in one row
    // yields a string there.
    void captureRow()
    {
        const int n = sqlite3_column_count(m_stmt);
        QVector<QVariant> row(n);
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(m_stmt, c)) {
            case SQLITE_INTEGER:
                row[c] = QVariant(qint64(sqlite3_column_int64(m_stmt, c)));
                break;
            case SQLITE_FLOAT:
                row[c] = QVariant(sqlite3_column_double(m_stmt, c));
                break;
            case SQLITE_BLOB:
                row[c] = QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, c)),
                                             sqlite3_column_bytes(m_stmt, c)));
                break;
            case SQLITE_NULL:
                // A typed null: isNull() is true, yet the value still carries the column's
                // declared type.
                row[c] = QVariant(typeFromDecl(sqlite3_column_decltype(m_stmt, c)));
                break;
            default:
                row[c] = QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c)),
                                                    sqlite3_column_bytes(m_stmt, c)));
                break;
            }
        }
        m_rows.push_back(std::move(row));
    }

    // Null once the driver has closed the connection.
    const ZtCipherDriver* m_drv;
    sqlite3_stmt* m_stmt = nullptr;
    // The rows read so far, from the first on, so the index is the cursor position. It grows until
    // the next run or finalize.
    std::vector<QVector<QVariant>> m_rows;
    // No further step may be taken: nothing has run, the rows have ended, or a step failed.
    bool m_done = true;
    // Stays -1 when the statement failed or delivered rows.
    int m_affected = -1;
};

// ---------------------------------------------------------------------------

namespace {

// SQLCipher 3 derives a passphrase's page key at every keyed open, with
// PBKDF2-HMAC-SHA1 over the file's salt (its first 16 bytes), through
// OpenSSL's PKCS5_PBKDF2_HMAC_SHA1, which allocates twice an iteration. The
// driver derives the same key itself and hands it over in the library's raw
// form with its salt, x'<key><salt>': the file is byte for byte the one the
// passphrase makes and opens with the passphrase in any SQLCipher 3.
constexpr int kRawKeyBytes = 32;
// The raw form for sqlite3_key is thus 99 characters long: x and a quote, 64 hex digits of key, 32
// of salt, and the closing quote.
constexpr int kSaltBytes = 16;

// The linked library's iteration count, or 0 when it is not a SQLCipher 3
// (another derivation): then the passphrase goes to the library as it is.
int libraryKdfIterations()
{
    static const int iterations = [] {
        sqlite3* db = nullptr;
        int n = 0;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            QByteArray version;
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                version = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
            st = nullptr;
            if (version.startsWith("3.")
                && sqlite3_prepare_v2(db, "PRAGMA cipher_default_kdf_iter", -1, &st, nullptr) == SQLITE_OK
                && sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return n > 0 ? n : 0;
    }();
    return iterations;
}

// What to give sqlite3_key for a file: the raw key with the file's salt (a
// new salt for a file not written yet), or the passphrase where the salt
// cannot be read or the passphrase is already in the raw form.
QByteArray keyForFile(const QByteArray& passphrase, const QString& path)
{
    const int iterations = libraryKdfIterations();
    if (iterations == 0 || passphrase.startsWith("x'") || passphrase.startsWith("X'"))
        return passphrase;
    QByteArray salt;
    QFile f(path);
    // A new file has no salt yet. The one drawn here travels inside the raw key, and SQLCipher
    // writes it as the file's first 16 bytes, where a later open reads it back.
    if (!f.exists() || f.size() == 0) {
        salt.resize(kSaltBytes);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
            return passphrase;
    } else if (f.open(QIODevice::ReadOnly)) {
        salt = f.read(kSaltBytes);
    }
    // Also catches a file that could not be opened, where the salt is still empty, and one shorter
    // than 16 bytes.
    if (salt.size() != kSaltBytes)
        return passphrase;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(passphrase.constData(), size_t(passphrase.size()), digest, &digestLength, EVP_sha256(), nullptr) != 1)
        return passphrase;
    const QByteArray secretDigest(reinterpret_cast<const char*>(digest), int(digestLength));
    // A file keyed and then opened, or opened again, costs one derivation.
    static std::mutex lock;
    // The lookup key is 48 bytes, 16 of salt and then the 32 of the SHA-256 digest. As the salt's
    // length is fixed, two different pairs cannot form the same bytes.
    static std::deque<std::pair<QByteArray, QByteArray>> derived; // salt + digest, raw key; newest first
    // Held through the derivation below: a second thread opening the same file waits and then
    // finds the key in the cache, instead of deriving it as well.
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& d : derived)
        if (d.first == salt + secretDigest)
            return d.second;
    QByteArray key = ZTPbkdf2::derive(ZTPbkdf2::Hash::Sha1, passphrase, salt, iterations, kRawKeyBytes);
    QByteArray hexKey = key.toHex();
    const QByteArray raw = "x'" + hexKey + salt.toHex() + "'";
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    OPENSSL_cleanse(hexKey.data(), size_t(hexKey.size()));
    derived.emplace_front(salt + secretDigest, raw);
    // Keeps the four newest derivations. The order is that of insertion, as a hit does not move
    // its entry to the front.
    if (derived.size() > 4)
        derived.pop_back();
    return raw;
}

// Keys a connection's database and wipes the raw key it was given.
int keyDatabase(sqlite3* db, const char* name, const QByteArray& passphrase, const QString& path)
{
    // For a copy that is just being written, path names the temporary file, which is missing or
    // empty and so gets a salt of its own.
    QByteArray key = keyForFile(passphrase, path);
    const int rc = sqlite3_key_v2(db, name, key.constData(), key.size());
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    return rc;
}

// Flushes a file's or folder's data to the disk.
bool syncPath(const QByteArray& nativePath)
{
    // Read-only access is enough for fsync and is the one way a folder can be opened, so this
    // serves files and folders alike.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    ::close(fd);
    return rc == 0;
}

// Encrypts a plain database file in place, crash-safe: the encrypted copy is
// written to a temporary file in the same folder and renamed over the
// original only when complete. Any failure leaves the original as it was.
// Returns false with a message; a file that is not plain is left alone.
bool keyPlainFile(const QString& path, const QByteArray& key, QString* err)
{
    sqlite3* db = nullptr;
    const QByteArray nativePath = QFile::encodeName(path);
    int rc = sqlite3_open_v2(nativePath.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        *err = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return false;
    }
    if (!readsAsPlain(db)) {
        // Already encrypted (or not a database): the keyed open decides.
        sqlite3_close(db);
        return true;
    }

    // Read while the plain file is open; it is written to the copy after the export.
    int userVersion = 0;
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA main.user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            userVersion = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }

    const QFileInfo fi(path);
    const QString tmp = fi.absolutePath() + QLatin1String("/.") + fi.fileName() + QLatin1String(".keying");
    const QByteArray nativeTmp = QFile::encodeName(tmp);
    // Runs before the work as well as after a failure: a copy left by an interrupted run would
    // otherwise be attached as an existing database and the export would meet its tables.
    auto removeTmp = [&] {
        QFile::remove(tmp);
        QFile::remove(tmp + QLatin1String("-journal"));
    };
    removeTmp();

    // For failures while db is open. Callers build the text from sqlite3_errmsg before this body
    // runs, which matters because the DETACH here replaces that message. When the attach itself
    // failed, the DETACH has no effect.
    auto fail = [&](const QString& why) {
        *err = why;
        execRaw(db, "DETACH DATABASE zt_keyed");
        sqlite3_close(db);
        removeTmp();
        return false;
    };

    // The path is bound as a value, so a quote character in it needs no escaping.
    sqlite3_stmt* attach = nullptr;
    rc = sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS zt_keyed", -1, &attach, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(attach, 1, nativeTmp.constData(), nativeTmp.size(), SQLITE_TRANSIENT);
        rc = sqlite3_step(attach);
        // A finished step reports SQLITE_DONE; mapping it to SQLITE_OK lets one check below cover
        // both prepare and step.
        rc = (rc == SQLITE_DONE) ? SQLITE_OK : rc;
    }
    sqlite3_finalize(attach);
    if (rc != SQLITE_OK)
        return fail(QStringLiteral("cannot attach the encrypted copy: ") + QString::fromUtf8(sqlite3_errmsg(db)));

    if (keyDatabase(db, "zt_keyed", key, tmp) != SQLITE_OK)
        return fail(QStringLiteral("cannot key the encrypted copy"));
    // The export commits once per table, and each commit synced the journal,
    // the folder and the copy: some 200 waits for the disk, half a minute on
    // a busy one. The copy is a scratch file until the rename and is dropped
    // on any failure: it needs no journal, and one sync of the finished file
    // before the rename keeps the keying crash-safe.
    if (execRaw(db, "PRAGMA zt_keyed.journal_mode = OFF") != SQLITE_OK
        || execRaw(db, "PRAGMA zt_keyed.synchronous = OFF") != SQLITE_OK)
        return fail(QStringLiteral("cannot set up the encrypted copy: ") + QString::fromUtf8(sqlite3_errmsg(db)));
    if (execRaw(db, "SELECT sqlcipher_export('zt_keyed')") != SQLITE_OK)
        return fail(QStringLiteral("export failed: ") + QString::fromUtf8(sqlite3_errmsg(db)));
    // sqlcipher_export copies schema and rows, not the header's user version.
    const QByteArray setVersion = "PRAGMA zt_keyed.user_version = " + QByteArray::number(userVersion);
    if (execRaw(db, setVersion.constData()) != SQLITE_OK)
        return fail(QStringLiteral("cannot copy the user version: ") + QString::fromUtf8(sqlite3_errmsg(db)));
    // Closes the copy's file, so that the sync and the rename below deal with a finished one.
    if (execRaw(db, "DETACH DATABASE zt_keyed") != SQLITE_OK)
        return fail(QStringLiteral("cannot detach the encrypted copy: ") + QString::fromUtf8(sqlite3_errmsg(db)));
    // From here on fail() must not be used, as it works on the open handle; the later exits remove
    // the copy themselves.
    sqlite3_close(db);
    db = nullptr;

    if (!QFileInfo::exists(tmp)) {
        // An empty database exports nothing; a zero-length file opens with any key.
        return true;
    }
    // Lets a test stop the keying at the point where the copy is complete and the original still
    // in place.
    if (ztcipher::faultAt(ztcipher::KeyingStage::Exported)) {
        removeTmp();
        *err = QStringLiteral("keying interrupted before the rename");
        return false;
    }
    // The copy takes over the original's permission bits, since the rename would otherwise change
    // who can read the file. The mask drops the file type: 0100640 becomes 0640.
    struct stat st {};
    if (::stat(nativePath.constData(), &st) == 0)
        ::chmod(nativeTmp.constData(), st.st_mode & 07777);
    // The whole copy on the disk before it takes the original's name: a crash
    // after the rename must not leave a torn file under it.
    if (!syncPath(nativeTmp)) {
        removeTmp();
        *err = QStringLiteral("cannot write the encrypted copy to the disk");
        return false;
    }
    // Copy and original share a folder and thus a file system, so the rename swaps them in one
    // step: another program finds either the plain file or the encrypted one under the name.
    if (::rename(nativeTmp.constData(), nativePath.constData()) != 0) {
        removeTmp();
        *err = QStringLiteral("cannot replace the plain file");
        return false;
    }
    // The rename itself lasts once the folder is synced; if that fails the
    // file is keyed all the same, and a plain one after a crash is keyed again.
    syncPath(QFile::encodeName(fi.absolutePath()));
    return true;
}

} // namespace

ZtCipherDriver::ZtCipherDriver(QObject* parent)
    : QSqlDriver(parent)
{
}

ZtCipherDriver::~ZtCipherDriver()
{
    // Has no effect if the connection was closed before.
    close();
}

// Qt adapts to these answers. As named placeholders are not reported, it rewrites :name to ?
// before prepare() sees the text, which is why bindAll() can work by position alone. Without
// Transactions, QSqlDatabase::transaction() would not reach beginTransaction().
bool ZtCipherDriver::hasFeature(DriverFeature f) const
{
    switch (f) {
    case Transactions:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LastInsertId:
    case SimpleLocking:
    case FinishQuery:
    case LowPrecisionNumbers:
        return true;
    default:
        return false;
    }
}

// Succeeds only after a page was really read with the key. On failure m_db is null again, the open
// error is set and the last error tells the reason. An empty password opens the file without a
// key.
bool ZtCipherDriver::open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
                          const QString& connOpts)
{
    Q_UNUSED(user)
    Q_UNUSED(host)
    Q_UNUSED(port)
    if (isOpen())
        close();

    bool createKey = false;
    bool readOnly = false;
    // Milliseconds to wait for a lock held by someone else, unless the options give another value.
    int busyMs = 5000;
    const QStringList opts = connOpts.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Options are separated by semicolons and may have blanks around them. "QSQLITE_CREATE_KEY;
    // QSQLITE_BUSY_TIMEOUT=200" sets createKey and busyMs = 200. Options not known here are
    // skipped, but a cipher other than sqlcipher fails the open.
    for (QString opt : opts) {
        opt = opt.trimmed();
        if (opt == QLatin1String("QSQLITE_CREATE_KEY")) {
            createKey = true;
        } else if (opt == QLatin1String("QSQLITE_OPEN_READONLY")) {
            readOnly = true;
        } else if (opt.startsWith(QLatin1String("QSQLITE_USE_CIPHER="))) {
            const QString cipher = opt.mid(int(sizeof("QSQLITE_USE_CIPHER=")) - 1).trimmed();
            if (cipher != QLatin1String("sqlcipher")) {
                setLastError(QSqlError(QStringLiteral("Error opening database"), QStringLiteral("unknown cipher ") + cipher,
                                       QSqlError::ConnectionError));
                setOpenError(true);
                return false;
            }
        } else if (opt.startsWith(QLatin1String("QSQLITE_BUSY_TIMEOUT="))) {
            bool ok = false;
            // sizeof counts the terminating zero, hence the -1: the name with its equals sign has
            // 21 characters and the number starts at index 21. A text that is no number, or a
            // negative one, leaves the default.
            const int v = opt.mid(int(sizeof("QSQLITE_BUSY_TIMEOUT=")) - 1).toInt(&ok);
            if (ok && v >= 0)
                busyMs = v;
        }
    }

    auto openFailed = [this](const QString& why) {
        setLastError(QSqlError(QStringLiteral("Error opening database"), why, QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    };

    // A missing file is never created: an empty stand-in would look like a
    // working database without any of its tables.
    if (!QFileInfo(db).isFile())
        return openFailed(QStringLiteral("database file does not exist"));

    const QByteArray key = password.toUtf8();
    // Has to happen before the connection is opened: the keying replaces the file by a rename, and
    // a handle opened earlier would go on using the old plain one.
    if (createKey && !key.isEmpty() && !readOnly) {
        QString why;
        if (!keyPlainFile(db, key, &why))
            return openFailed(why);
    }

    const QByteArray nativePath = QFile::encodeName(db);
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    int rc = sqlite3_open_v2(nativePath.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        // SQLite usually hands out a handle even when the open fails; it carries the message and
        // has to be closed too.
        sqlite3_close(m_db);
        m_db = nullptr;
        return openFailed(why);
    }
    // The key must be set before anything is read through the handle. This step does not check it,
    // so a wrong key gets past here.
    if (!key.isEmpty() && keyDatabase(m_db, "main", key, db) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return openFailed(QStringLiteral("cannot set the key"));
    }
    // Set before the first read: another program that holds the file for a
    // moment (its own write) is waited out instead of failing the open.
    sqlite3_busy_timeout(m_db, busyMs);
    // The key is only checked when the first page is read: a wrong key or a
    // damaged file fails here instead of at the first query.
    rc = execRaw(m_db, "SELECT count(*) FROM sqlite_master");
    if (rc != SQLITE_OK) {
        // Copied before the close, since the message belongs to the handle.
        const QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        return openFailed(why);
    }
    setOpen(true);
    setOpenError(false);
    return true;
}

void ZtCipherDriver::close()
{
    if (!m_db)
        return;
    // The statements go first and the handle after them, as sqlite3_close would otherwise refuse.
    // The result objects live on in their queries, cut off from the driver, and their destructors
    // then leave the list alone.
    const auto results = m_results;
    for (ZtCipherResult* r : results)
        r->driverGone();
    m_results.clear();
    sqlite3_close(m_db);
    m_db = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult* ZtCipherDriver::createResult() const
{
    // Qt's query object takes ownership; the driver keeps just a pointer in its list.
    return new ZtCipherResult(this);
}

// Shared by the three transaction calls. On a closed connection it returns false and leaves the
// last error as it was.
bool ZtCipherDriver::execSimple(const char* sql, QSqlError::ErrorType type, const QString& what)
{
    if (!m_db)
        return false;
    const int rc = execRaw(m_db, sql);
    if (rc != SQLITE_OK) {
        setLastError(makeError(m_db, what, type, rc));
        return false;
    }
    return true;
}

bool ZtCipherDriver::beginTransaction()
{
    // A plain BEGIN takes no lock yet; that happens at the first read or write. So this can
    // succeed while another program is writing, and the wait or the busy error comes with a later
    // statement. A second BEGIN inside an open transaction fails.
    return execSimple("BEGIN", QSqlError::TransactionError, QStringLiteral("Unable to begin transaction"));
}

bool ZtCipherDriver::commitTransaction()
{
    return execSimple("COMMIT", QSqlError::TransactionError, QStringLiteral("Unable to commit transaction"));
}

bool ZtCipherDriver::rollbackTransaction()
{
    return execSimple("ROLLBACK", QSqlError::TransactionError, QStringLiteral("Unable to rollback transaction"));
}

// Builds one query for the kinds asked for: tables and views together are joined by UNION ALL,
// either alone is used as it is. Internal tables such as sqlite_sequence are left out.
// sqlite_master does not list itself, so it is added by hand.
QStringList ZtCipherDriver::tables(QSql::TableType type) const
{
    QStringList out;
    if (!m_db)
        return out;
    QByteArray sql;
    if (type & QSql::Tables)
        sql = "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'";
    if (type & QSql::Views)
        sql += QByteArray(sql.isEmpty() ? "" : " UNION ALL ") + "SELECT name FROM sqlite_master WHERE type='view'";
    // Reached when neither tables nor views were asked for; there is nothing to query then.
    if (sql.isEmpty()) {
        if (type & QSql::SystemTables)
            out << QStringLiteral("sqlite_master");
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    if (type & QSql::SystemTables)
        out << QStringLiteral("sqlite_master");
    return out;
}

namespace {
struct ColumnInfo {
    QString name;
    QVariant::Type type;
    bool notNull;
    bool pk;
};
// Returns the columns in table order. A table that does not exist gives no rows and hence an empty
// list, not an error.
std::vector<ColumnInfo> tableInfo(sqlite3* db, const QString& table)
{
    std::vector<ColumnInfo> cols;
    if (!db)
        return cols;
    sqlite3_stmt* st = nullptr;
    // table_info takes no parameters; the name is quoted as an identifier.
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    const QByteArray sql = "PRAGMA table_info(\"" + quoted.toUtf8() + "\")";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            ColumnInfo c;
            // Fields of a table_info row by index: 1 name, 2 declared type, 3 NOT NULL flag, 5
            // place in the primary key. Index 4, the default value, is not used.
            c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            c.type = typeFromDecl(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            c.notNull = sqlite3_column_int(st, 3) != 0;
            // The field holds the column's place in the key counted from 1, and 0 for columns
            // outside it, so the second column of a two-column key has 2 and counts as well.
            c.pk = sqlite3_column_int(st, 5) != 0;
            cols.push_back(c);
        }
    }
    sqlite3_finalize(st);
    return cols;
}
} // namespace

QSqlRecord ZtCipherDriver::record(const QString& table) const
{
    QSqlRecord rec;
    for (const ColumnInfo& c : tableInfo(m_db, table)) {
        QSqlField f(c.name, c.type, table);
        // Follows the NOT NULL flag alone; being part of the primary key does not make a field
        // required here.
        f.setRequired(c.notNull);
        rec.append(f);
    }
    return rec;
}

QSqlIndex ZtCipherDriver::primaryIndex(const QString& table) const
{
    // Stays empty, though it carries the table's name, when the table has no primary key or does
    // not exist.
    QSqlIndex idx(table);
    for (const ColumnInfo& c : tableInfo(m_db, table)) {
        if (c.pk)
            idx.append(QSqlField(c.name, c.type, table));
    }
    return idx;
}

// A name already in quotes comes back unchanged, so quoting twice does no harm. Otherwise inner
// quotes are doubled and the whole is wrapped: a"b becomes "a""b". The size test keeps a name that
// is a single quote character from passing as quoted.
QString ZtCipherDriver::escapeIdentifier(const QString& identifier, IdentifierType type) const
{
    Q_UNUSED(type)
    if (identifier.size() > 1 && identifier.startsWith(QLatin1Char('"')) && identifier.endsWith(QLatin1Char('"')))
        return identifier;
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}
