// The low-level SHA-256 calls (deprecated in OpenSSL 3) copy a keyed state
// without allocating.
#define OPENSSL_SUPPRESS_DEPRECATED 1

#include "ztpasswordhash.h"

#include "ztcipher.h"
#include "ztdbsettings.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstring>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
// A stored text is read from the encrypted database; a count beyond this is
// not one we made and would only stall the login.
constexpr qint64 kMaxIterations = 100000000;

// PBKDF2-HMAC-SHA256 (RFC 8018), the HMAC's inner and outer states keyed
// once and copied by value for each of the iterations: OpenSSL's own
// PKCS5_PBKDF2_HMAC gives the same bytes but allocates a digest context
// twice an iteration, which made a login's hash more than twice as slow
// (and ten times as slow under the address sanitizer).
QByteArray derive(const QByteArray& secret, const QByteArray& salt, int iterations, int length)
{
    if (iterations < 1 || length <= 0)
        return QByteArray();
    unsigned char key[SHA256_CBLOCK] = {};
    if (secret.size() > SHA256_CBLOCK)
        SHA256(reinterpret_cast<const unsigned char*>(secret.constData()), size_t(secret.size()), key);
    else
        std::memcpy(key, secret.constData(), size_t(secret.size()));
    unsigned char pad[SHA256_CBLOCK];
    SHA256_CTX inner, outer, c;
    for (int i = 0; i < SHA256_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x36;
    SHA256_Init(&inner);
    SHA256_Update(&inner, pad, sizeof pad);
    for (int i = 0; i < SHA256_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x5c;
    SHA256_Init(&outer);
    SHA256_Update(&outer, pad, sizeof pad);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);

    QByteArray out(length, '\0');
    unsigned char u[SHA256_DIGEST_LENGTH], t[SHA256_DIGEST_LENGTH];
    for (int at = 0, block = 1; at < length; ++block) {
        const unsigned char index[4] = {uchar(block >> 24), uchar(block >> 16), uchar(block >> 8), uchar(block)};
        c = inner;
        SHA256_Update(&c, salt.constData(), size_t(salt.size()));
        SHA256_Update(&c, index, sizeof index);
        SHA256_Final(u, &c);
        c = outer;
        SHA256_Update(&c, u, sizeof u);
        SHA256_Final(u, &c);
        std::memcpy(t, u, sizeof t);
        for (int k = 1; k < iterations; ++k) {
            c = inner;
            SHA256_Update(&c, u, sizeof u);
            SHA256_Final(u, &c);
            c = outer;
            SHA256_Update(&c, u, sizeof u);
            SHA256_Final(u, &c);
            for (size_t j = 0; j < sizeof t; ++j)
                t[j] ^= u[j];
        }
        const int n = qMin(length - at, int(sizeof t));
        std::memcpy(out.data() + at, t, size_t(n));
        at += n;
    }
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(&c, sizeof c);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    return out;
}

bool equalConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

QString ZTPasswordHash::make(const QString& secret)
{
    const QByteArray bytes = secret.toUtf8();
    if (bytes.isEmpty())
        return QString();
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), salt.size()) != 1)
        return QString();
    const int iterations = ZTDbSettings::passwordIterations();
    const QByteArray key = derive(bytes, salt, iterations, kKeyBytes);
    if (key.isEmpty())
        return QString();
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool ZTPasswordHash::isHash(const QString& stored)
{
    return stored.startsWith(kScheme + QLatin1Char('$'));
}

bool ZTPasswordHash::isLegacy(const QString& stored)
{
    return stored.size() == ZTCipher::kStoredLength && stored.endsWith(QLatin1Char('=')) && !isHash(stored);
}

bool ZTPasswordHash::verify(const QString& secret, const QString& stored)
{
    const QByteArray bytes = secret.toUtf8();
    if (bytes.isEmpty() || stored.isEmpty())
        return false;
    if (isLegacy(stored))
        return equalConstantTime(ZTCipher::MEncrypt(secret).toLatin1(), stored.toLatin1());
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return false;
    bool ok = false;
    const qint64 iterations = parts.at(1).toLongLong(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (salt.isEmpty() || key.size() != kKeyBytes)
        return false;
    return equalConstantTime(derive(bytes, salt, int(iterations), key.size()), key);
}

bool ZTPasswordHash::sameStored(const QString& a, const QString& b)
{
    return equalConstantTime(a.toUtf8(), b.toUtf8());
}
