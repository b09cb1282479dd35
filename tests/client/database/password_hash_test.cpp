// Account passwords and security answers as salted slow hashes, and the
// login that checks them, on the encrypted "base".
#include "db_test_util.h"

#include "databasework.h"
#include "ztcipher.h"
#include "ztdbsettings.h"
#include "ztpasswordhash.h"
#include "ztpbkdf2.h"
#include "ztuser.h"
#include "ztusertable.h"

#include <QScopeGuard>
#include <QSettings>
#include <QStringList>

#include <memory>

#include <openssl/evp.h>

namespace {

// Gives each test its own copy of the template, opened under the shared name "base". ZTUserTable
// and ZTUser::login take no path, so they reach the copy through that name, and a test must not
// leave it bound to its own file.
class LoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dbtest::copyTemplate(dir, "base.db");
        DataBaseWrap* w = DataBaseWrap::getSqlDB("base");
        // The password flag and the path are both in place before isDBOpen is asked, so the check
        // covers the keyed copy and not some earlier state.
        w->setPwdExist(true);
        w->setDBpath(path);
        ASSERT_TRUE(w->isDBOpen());
    }
    // Runs before the fixture's members are destroyed, so the database is released while its
    // temporary directory still exists.
    void TearDown() override { DataBaseWrap::releaseDB("base"); }

    // Writes the stored text as given, without hashing it, so a test can plant either a hash or
    // the older form.
    void add(const QString& name, const QString& stored)
    {
        ZTUser u;
        u.Name = name;
        u.Password = stored;
        ASSERT_TRUE(ZTUserTable().addUser(&u));
    }
    // Reads the row afresh from the table, so checks see what was saved and not an object that
    // login filled in. The caller owns the result.
    std::unique_ptr<ZTUser> row(const QString& name) { return std::unique_ptr<ZTUser>(ZTUserTable().getUser(name)); }

    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST(PasswordHash, FormSaltAndVerification)
{
    const QString a = ZTPasswordHash::make("correct horse");
    const QString b = ZTPasswordHash::make("correct horse");
    // The parts are scheme, iteration count, salt and key, the last two in base64. "$" is not a
    // base64 character, so the split cannot cut into them.
    const QStringList parts = a.split('$');
    ASSERT_EQ(parts.size(), 4) << a.toStdString();
    EXPECT_EQ(parts[0], "pbkdf2-sha256");
    EXPECT_EQ(parts[1], "1000") << "the cost is the setting of this test process";
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    EXPECT_NE(a, b) << "equal passwords get different salts";
    EXPECT_TRUE(ZTPasswordHash::isHash(a));
    EXPECT_FALSE(ZTPasswordHash::isLegacy(a));

    struct Row {
        const char* typed;
        const QString stored;
        bool match;
    };
    const QString legacy = ZTCipher::MEncrypt("old secret");
    // Each damaged row breaks another part. A 32-byte key takes 44 base64 characters, so dropping
    // four leaves 30 bytes, too short to match. The zero count and the unknown scheme must be
    // refused, and with salt and key both empty an empty key must not count as equal to an empty
    // one.
    const Row rows[] = {
        {"correct horse", a, true},
        {"correct horse", b, true},
        {"correct hors", a, false},
        {"Correct horse", a, false},
        {"", a, false},
        {"correct horse", "", false},
        // The older reversible form still opens once.
        {"old secret", legacy, true},
        {"old secreT", legacy, false},
        // Damaged texts never match.
        {"correct horse", a.left(a.size() - 4), false},
        {"correct horse", QString(a).replace("$1000$", "$0$"), false},
        {"correct horse", QString(a).replace("pbkdf2-sha256", "pbkdf2-sha1"), false},
        {"correct horse", "pbkdf2-sha256$1000$$", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ZTPasswordHash::verify(r.typed, r.stored), r.match) << r.typed << " / " << r.stored.toStdString();
    // An empty secret gets no hash, and an empty stored text matched nothing above, so the two
    // together cannot open an account.
    EXPECT_TRUE(ZTPasswordHash::make("").isEmpty());
    // Nothing the reversible cipher could give back.
    EXPECT_TRUE(ZTCipher::MDecrypt(a).isEmpty() || ZTCipher::MDecrypt(a) != "correct horse");
    // Long and non-ASCII secrets have a hash too (the cipher had a 32-byte limit).
    const QString wide = QString::fromUtf8("пароль-пароль-пароль-пароль");
    // Four words of six two-byte letters and three hyphens make 51 bytes in UTF-8, beyond what
    // MEncrypt takes.
    EXPECT_TRUE(ZTPasswordHash::verify(wide, ZTPasswordHash::make(wide)));
}

// Hashes are standard PBKDF2-HMAC-SHA256: texts whose key OpenSSL's own
// PKCS5_PBKDF2_HMAC made (so other tools can check them) are verified, for
// secrets shorter than, as long as and longer than the HMAC's 64-byte block,
// and a text made by make is the one OpenSSL makes from its salt.
TEST(PasswordHash, KeysAreThoseOfStandardPbkdf2)
{
    // Builds a complete stored text from OpenSSL's key alone, so a mistake shared by make and
    // verify would still show. The check inside is an EXPECT because an ASSERT returns void, which
    // a lambda that returns a string cannot do.
    auto reference = [](const QByteArray& secret, const QByteArray& salt, int iterations) {
        QByteArray key(32, '\0');
        EXPECT_EQ(PKCS5_PBKDF2_HMAC(secret.constData(), secret.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
                                    salt.size(), iterations, EVP_sha256(), key.size(),
                                    reinterpret_cast<unsigned char*>(key.data())),
                  1);
        return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
            .arg(iterations)
            .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
    };
    // The zero byte in front would expose code that treats the salt as a C string.
    const QByteArray salt = QByteArray::fromHex("00ff10e0203040506070809aabbccdde");
    for (const int length : {1, 11, 63, 64, 65, 200})
        for (const int iterations : {1, 2, 1000}) {
            QByteArray secret(length, '\0');
            // The bytes stay between 33 and 122, plain ASCII, so turning them into a QString and
            // back to UTF-8 changes nothing. For length 11 the first is 33 + 11 = 44, a comma.
            for (int i = 0; i < length; ++i)
                secret[i] = char('!' + (i * 7 + length) % 90);
            const QString stored = reference(secret, salt, iterations);
            SCOPED_TRACE(stored.toStdString());
            EXPECT_TRUE(ZTPasswordHash::verify(QString::fromLatin1(secret), stored));
            QByteArray other = secret;
            // Only the last character changes, by its lowest bit. A derivation that ignored the
            // end of a secret longer than 64 bytes would wrongly accept it.
            other[length - 1] = char(other[length - 1] ^ 1);
            EXPECT_FALSE(ZTPasswordHash::verify(QString::fromLatin1(other), stored));
        }
    const QString made = ZTPasswordHash::make(QStringLiteral("correct horse"));
    const QStringList parts = made.split('$');
    ASSERT_EQ(parts.size(), 4);
    // Salt and cost are read back from the text itself, so the comparison holds whatever cost is
    // configured.
    EXPECT_EQ(made, reference("correct horse", QByteArray::fromBase64(parts[2].toLatin1()), parts[1].toInt()));
}

TEST(Pbkdf2, BothHashesGiveOpenSslsBytes)
{
    const QByteArray salt = QByteArray::fromHex("00ff10e0203040506070809aabbccdde");
    for (const auto hash : {ZTPbkdf2::Hash::Sha1, ZTPbkdf2::Hash::Sha256})
        for (const int secretLength : {1, 64, 65, 200})
            for (const int iterations : {1, 2, 1000})
                // Shorter than one digest, one of each, and several blocks.
                for (const int length : {1, 20, 32, 33, 70}) {
                    // Secrets of 64 and 65 bytes lie on either side of the HMAC block size: a
                    // longer key is hashed first, a shorter one is used as it is.
                    QByteArray secret(secretLength, '\0');
                    for (int i = 0; i < secretLength; ++i)
                        secret[i] = char('!' + (i * 7 + secretLength) % 90);
                    // Output is built digest by digest, the last one cut to fit. With SHA-256, 33
                    // bytes need a second digest for a single byte; 70 bytes need three, or four
                    // with the 20-byte digests of SHA-1.
                    QByteArray expected(length, '\0');
                    ASSERT_EQ(PKCS5_PBKDF2_HMAC(secret.constData(), secret.size(),
                                                reinterpret_cast<const unsigned char*>(salt.constData()), salt.size(),
                                                iterations, hash == ZTPbkdf2::Hash::Sha1 ? EVP_sha1() : EVP_sha256(),
                                                length, reinterpret_cast<unsigned char*>(expected.data())),
                              1);
                    EXPECT_EQ(ZTPbkdf2::derive(hash, secret, salt, iterations, length).toHex(), expected.toHex())
                        << "sha" << (hash == ZTPbkdf2::Hash::Sha1 ? 1 : 256) << " secret " << secretLength << " iterations "
                        << iterations << " length " << length;
                }
    // An iteration count or a length of zero yields an empty result instead of a key.
    EXPECT_TRUE(ZTPbkdf2::derive(ZTPbkdf2::Hash::Sha1, "a", salt, 0, 32).isEmpty());
    EXPECT_TRUE(ZTPbkdf2::derive(ZTPbkdf2::Hash::Sha1, "a", salt, 1, 0).isEmpty());
}

TEST(PasswordHash, CostComesFromTheSettingsWithAFloor)
{
    // The program's settings come back for the later suites of the process.
    const QString before = ZTDbSettings::fileName();
    // The file name is shared by the whole process, so the guard puts it back however the test
    // ends.
    const auto restore = qScopeGuard([&] { ZTDbSettings::setFileName(before); });
    QTemporaryDir dir;
    const QString ini = dir.filePath("zentor.ini");
    // An invalid QVariant stands for a missing setting and gives the default of 600000, as does
    // text that is no number. 5000 is used as it is, and 10 is raised to the floor of 1000.
    const struct {
        QVariant configured;
        int expected;
    } rows[] = {{QVariant(), 600000}, {5000, 5000}, {10, 1000}, {"many", 600000}};
    for (const auto& r : rows) {
        // Without this, the value of the previous row would remain in the file.
        QFile::remove(ini);
        {
            // The inner scope matters: QSettings writes its changes out when destroyed, before the
            // file is read below.
            QSettings s(ini, QSettings::IniFormat);
            // An unrelated entry makes sure the file exists even in the row that leaves the
            // iteration count out.
            s.setValue("security/other", 1);
            if (r.configured.isValid())
                s.setValue(ZTDbSettings::kIterationsName, r.configured);
        }
        ZTDbSettings::setFileName(ini);
        EXPECT_EQ(ZTDbSettings::passwordIterations(), r.expected) << r.configured.toString().toStdString();
    }
    // The shipped cost, once.
    QFile::remove(ini);
    // With the file gone the default applies. make and verify each run all 600000 iterations,
    // which is why the other tests use a lower cost.
    const QString hash = ZTPasswordHash::make("shipped");
    EXPECT_EQ(hash.section('$', 1, 1), "600000");
    EXPECT_TRUE(ZTPasswordHash::verify("shipped", hash));
}

TEST_F(LoginTest, TypedPasswordsAndStoredFormsOpenTheAccount)
{
    add("alice", ZTPasswordHash::make("alice-pw-1"));
    const QString stored = row("alice")->Password;

    EXPECT_EQ(ZTUser::login("alice", "alice-pw-2", true, true), nullptr);
    EXPECT_EQ(row("alice")->LoginTimes, 0u) << "a wrong password stamps nothing";
    EXPECT_EQ(ZTUser::login("nobody", "alice-pw-1", true, true), nullptr);
    // The typed password is no stored form, and a stored form is no password.
    EXPECT_EQ(ZTUser::login("alice", "alice-pw-1", false, false, ZTUser::StoredForm), nullptr);
    // The stored text is treated as a typed password here and would itself have to match the hash,
    // so knowing the column's content is not enough for this kind of login.
    EXPECT_EQ(ZTUser::login("alice", stored, false, false), nullptr);

    // login returns a new object that the caller owns, or null when it refuses.
    std::unique_ptr<ZTUser> in(ZTUser::login("alice", "alice-pw-1", true, true));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->LastLoginPwd, stored) << "LastLoginPwd is a copy of Password";
    EXPECT_EQ(row("alice")->LastLoginPwd, stored);

    // A remembered login hands its LastLoginPwd back: valid while it is Password.
    std::unique_ptr<ZTUser> again(ZTUser::login("alice", row("alice")->LastLoginPwd, false, true, ZTUser::StoredForm));
    ASSERT_TRUE(again);
    // The first successful login counted 1 and this one 2; the refused attempts in between or
    // before added nothing.
    EXPECT_EQ(again->LoginTimes, 2u);
    std::unique_ptr<ZTUser> r = row("alice");
    // Only Password is replaced before the row is saved, so LastLoginPwd keeps the old hash. The
    // two columns now differ, which is what checkPwd reports and what makes the remembered login
    // stale.
    const QString stale = r->LastLoginPwd;
    r->Password = ZTPasswordHash::make("alice-pw-new");
    ASSERT_TRUE(ZTUserTable().modifyUser(*r));
    EXPECT_FALSE(ZTUserTable().checkPwd(row("alice").get()));
    EXPECT_EQ(ZTUser::login("alice", stale, false, true, ZTUser::StoredForm), nullptr) << "stale remembered login";
    EXPECT_TRUE(std::unique_ptr<ZTUser>(ZTUser::login("alice", "alice-pw-new", false, true)));
}

TEST_F(LoginTest, ARowInTheOlderFormIsUpgradedAtItsFirstLogin)
{
    struct Row {
        const char* name;
        ZTUser::SecretKind kind;
    };
    // Both kinds of login have to trigger the upgrade, each on its own row, since the first
    // success already replaces the older form.
    for (const Row& c : {Row{"typed", ZTUser::TypedPassword}, Row{"remembered", ZTUser::StoredForm}}) {
        SCOPED_TRACE(c.name);
        // MEncrypt is repeatable, so this one text serves both as the row's password and as the
        // secret a remembered login hands in.
        const QString legacy = ZTCipher::MEncrypt("merged-pw");
        add(c.name, legacy);
        const QString secret = c.kind == ZTUser::TypedPassword ? QString("merged-pw") : legacy;
        std::unique_ptr<ZTUser> in(ZTUser::login(c.name, secret, false, false, c.kind));
        ASSERT_TRUE(in);
        std::unique_ptr<ZTUser> after = row(c.name);
        EXPECT_TRUE(ZTPasswordHash::isHash(after->Password)) << after->Password.toStdString();
        // Both columns must move to the new hash together, or the next remembered login would be
        // refused as stale.
        EXPECT_EQ(after->LastLoginPwd, after->Password);
        // In the remembered case the plain password was never passed to login; the new hash can
        // match it only if it was made from the decrypted text, not from the stored form.
        EXPECT_TRUE(ZTPasswordHash::verify("merged-pw", after->Password));
        // The older form is gone for good.
        EXPECT_EQ(ZTUser::login(c.name, legacy, false, false, ZTUser::StoredForm), nullptr);
        EXPECT_TRUE(std::unique_ptr<ZTUser>(ZTUser::login(c.name, "merged-pw", false, false)));
    }
}

TEST_F(LoginTest, TheFileHoldsHashesOnly)
{
    // The first two are equal on purpose, so that the salt's effect can be seen in the file.
    const QStringList passwords = {"same-password", "same-password", "other-password"};
    for (int i = 0; i < passwords.size(); ++i)
        add(QString("user%1").arg(i), ZTPasswordHash::make(passwords[i]));
    // This login fills LastLoginPwd for user0, giving the second column something to check.
    delete ZTUser::login("user0", "same-password", false, true);
    // The connection is given up first, so that the separate tool reads the finished file.
    DataBaseWrap::releaseDB("base");

    // The key goes into a quoted SQL literal, where a single quote has to be doubled.
    const QString key = ZTDbSettings::baseKey().replace("'", "''");
    const dbtest::ToolResult r =
        dbtest::runTool("sqlcipher", {path, QString("PRAGMA key='%1'; SELECT Password, LastLoginPwd FROM TUser ORDER BY ID;").arg(key)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    QStringList hashes;
    for (const QString& line : lines) {
        // The tool separates columns with "|", which occurs neither in base64 nor in the rest of a
        // hash text.
        const QString hash = line.section('|', 0, 0);
        EXPECT_TRUE(ZTPasswordHash::isHash(hash)) << hash.toStdString();
        EXPECT_TRUE(ZTCipher::MDecrypt(hash).isEmpty() || !passwords.contains(ZTCipher::MDecrypt(hash)));
        hashes << hash;
    }
    EXPECT_NE(hashes[0], hashes[1]) << "equal passwords, different hashes";
    EXPECT_EQ(lines[0].section('|', 1, 1), hashes[0]);
    // The file is encrypted, so its raw bytes say little about the columns; the next check looks
    // for the passwords in the decrypted rows.
    EXPECT_FALSE(dbtest::readFile(path).contains("same-password"));
    EXPECT_FALSE(r.out.contains("same-password") || r.out.contains("other-password"));
}
