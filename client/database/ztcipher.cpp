#include "ztcipher.h"

#include "aes.h"

#include <QByteArray>

#include <cstring>

namespace {
QByteArray bytesBeforeZero(const QString& text)
{
    QByteArray b = text.toUtf8();
    const int z = b.indexOf('\0');
    if (z >= 0)
        b.truncate(z);
    return b;
}
} // namespace

bool ZTCipher::fits(const QString& text)
{
    const QByteArray b = text.toUtf8();
    return !b.isEmpty() && b.size() <= kMaxSecretBytes && b.indexOf('\0') < 0;
}

QString ZTCipher::MEncrypt(const QString& text)
{
    const QByteArray b = bytesBeforeZero(text);
    if (b.isEmpty() || b.size() > kMaxSecretBytes)
        return QString();
    unsigned char buf[32] = {};
    std::memcpy(buf, b.constData(), size_t(b.size()));
    aes_endec(buf, 32);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(buf), 32).toBase64());
}

QString ZTCipher::MDecrypt(const QString& text)
{
    const QByteArray b = bytesBeforeZero(text);
    if (b.isEmpty() || b.size() > 64)
        return QString();
    // 64 characters decode to at most 48 bytes; the rest stays zero.
    char buf[65] = {};
    base64_64_to_bits(buf, b.constData());
    aes_dec(buf, 32);
    return QString::fromUtf8(buf, int(strnlen(buf, 32)));
}
