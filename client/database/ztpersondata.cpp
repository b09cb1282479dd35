#include "ztpersondata.h"

#include <QJsonValue>
#include <QVariant>

#include <cmath>

namespace {

qint64 wholeNumber(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9007199254740992.0)
        return 0;
    return qint64(d);
}

// An id: a whole number read from the device's text, 64-bit (past 2^53 as
// the text gave it); 0 for anything else.
qint64 wholeId(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    const QVariant n = v.toVariant();
    if (v.isDouble() && n.type() == QVariant::LongLong)
        return n.toLongLong();
    return wholeNumber(o, key);
}

QString text(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

} // namespace

ZTPersonData::ZTPersonData(QObject* parent) : QObject(parent) {}

ZTPersonData::~ZTPersonData()
{
    qDeleteAll(corrections);
}

void ZTPersonData::fillFromFace(const QJsonObject& face, quint64 device)
{
    age = int(wholeNumber(face, "Age"));
    sex = int(wholeNumber(face, "Sex"));
    phone = text(face, "Phone");
    idCode = text(face, "IdCode");
    feature = text(face, "Feature");
    name = text(face, "Name");
    groupId = wholeId(face, "GrpId");
    featureVersion = int(wholeNumber(face, "FtVersion"));
    faceId = wholeId(face, "Id");
    country = text(face, "Country");
    nation = text(face, "Nation");
    job = text(face, "Job");
    domicile = text(face, "Domicile");
    nativePlace = text(face, "NativePlace");
    email = text(face, "Email");
    remark = text(face, "Remark");
    deviceId = device;
}
