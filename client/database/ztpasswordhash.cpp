#include "ztpasswordhash.h"

#include "ztcipher.h"
#include "ztdbsettings.h"
#include "ztpbkdf2.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
// A stored text is read from the encrypted database; a count beyond this is
// not one we made and would only stall the login.
constexpr qint64 kMaxIterations = 100000000;

QByteArray derive(const QByteArray& secret, const QByteArray& salt, int iterations, int length)
{
    return ZTPbkdf2::derive(ZTPbkdf2::Hash::Sha256, secret, salt, iterations, length);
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
