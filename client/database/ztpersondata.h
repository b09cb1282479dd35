// One person of the attendance personnel list: a library face of a device,
// the row id under which TPersonnelManagement keeps it, and the person's
// corrections. Face and device ids are 64-bit.
#pragma once

#include "ztpersonelfillchecktable.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

// The columns TPersonnelManagement stores for a person: a plain value, so
// the database worker can be given a copy of them.
struct ZTPersonFields {
    int rowId = 0;
    QString name;
    qint64 groupId = 0;
    int sex = 0;
    int age = 0;
    QString idCode;
    QString phone;
    QString feature;
    int featureVersion = 0;
    quint64 deviceId = 0;
    qint64 faceId = 0;
};

class ZTPersonData : public QObject, public ZTPersonFields
{
    Q_OBJECT
public:
    explicit ZTPersonData(QObject* parent = nullptr);
    // The corrections are the person's: they go with it.
    ~ZTPersonData() override;

    // Fills the library fields from a face of the device's face library
    // (whole numbers 0 and texts empty where the key is missing or of
    // another kind); the row id stays as it is.
    void fillFromFace(const QJsonObject& face, quint64 deviceId);

    int checkState = 0;
    QString country;
    QString nation;
    QString job;
    QString domicile;
    QString nativePlace;
    QString email;
    QString remark;
    QList<FillCheckInfo*> corrections;
};
