#include "ztdbsettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QtDebug>

const char* const ZTDbSettings::kBaseKeyName = "security/database_key";
const char* const ZTDbSettings::kCipherKeyName = "security/secret_key";
const char* const ZTDbSettings::kIterationsName = "security/password_iterations";

namespace {
QMutex g_lock;
QString g_file;
bool g_fileSet = false;

const char kDefaultBaseKey[] = "Kp7!wMz2#Lq9$Tn4&Rb6";
const char kDefaultCipherKey[] = "Zt5#qN8!vR2@wL6$";

QVariant readValue(const char* key)
{
    const QString file = ZTDbSettings::fileName();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return QVariant();
    QSettings s(file, QSettings::IniFormat);
    return s.value(QLatin1String(key));
}
} // namespace

QString ZTDbSettings::fileName()
{
    {
        QMutexLocker l(&g_lock);
        if (g_fileSet)
            return g_file;
    }
    if (!QCoreApplication::instance())
        return QString();
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return exe.absolutePath() + QLatin1Char('/') + exe.fileName().toLower() + QLatin1String(".ini");
}

void ZTDbSettings::setFileName(const QString& path)
{
    QMutexLocker l(&g_lock);
    g_file = path;
    g_fileSet = true;
}

QString ZTDbSettings::baseKey()
{
    const QVariant v = readValue(kBaseKeyName);
    const QString s = v.toString();
    return s.isEmpty() ? QString::fromLatin1(kDefaultBaseKey) : s;
}

QByteArray ZTDbSettings::cipherKey()
{
    const QVariant v = readValue(kCipherKeyName);
    if (v.isValid()) {
        const QByteArray k = v.toString().toUtf8();
        if (k.size() == 16)
            return k;
        qWarning() << "settings:" << kCipherKeyName << "is not 16 bytes long; the built-in key is used";
    }
    return QByteArray(kDefaultCipherKey, 16);
}

int ZTDbSettings::passwordIterations()
{
    const QVariant v = readValue(kIterationsName);
    if (!v.isValid())
        return kDefaultIterations;
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    if (!ok)
        return kDefaultIterations;
    return int(qBound<qint64>(kMinIterations, n, 10000000));
}
