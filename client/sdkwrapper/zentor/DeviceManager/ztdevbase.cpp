#include "ztdevbase.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include <QJsonDocument>
#include <QJsonObject>

int devBase::initVanticNetParam(const char* json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json ? json : ""));
    if (!doc.isObject())
        return -3;
    const QJsonObject o = doc.object();
    const QString folder = o.value(QStringLiteral("vantic p2p directory")).toString();
    if (!folder.isEmpty())
        ZTNetInitQV2PPath(folder.toUtf8().constData());
    if (o.contains(QStringLiteral("max hardware decode num")))
        ZTPlaySetMaxHardwareDecodeNumber(o.value(QStringLiteral("max hardware decode num")).toInt());
    return 0;
}
