// The face request hub (least form until the face library is built): it asks
// a device for its face groups and keeps what reaches it (the replies, the
// face alarms and the face-session events) for the face pages, which are not
// built yet and so do not read them.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class DeviceIteminfo;

class FaceOperateObj : public QObject
{
    Q_OBJECT
public:
    explicit FaceOperateObj(QObject* parent) : QObject(parent) {}

    // Asks the device for its face-group list under msgId, over the
    // device's HTTP client when it has a direct HTTP connection.
    void getGroupInfo(DeviceIteminfo* device, const QString& msgId, int index);
    // One face-feature reply for the waiting page (kept: no page waits yet).
    void analyseMsgid(const QJsonObject& reply, DeviceIteminfo* device, int status, bool);
    // A pushed face or object alarm (kept when it parses).
    void ParseFaceAlarmData(const char* text, const QString& name, DeviceIteminfo* device);

    struct GroupRequest {
        qint64 deviceId;
        QString msgId;
        int index;
        bool posted; // false: the device had no direct HTTP connection
    };
    struct FaceAlarm {
        qint64 deviceId;
        QString name;
        QJsonObject alarm;
    };
    QList<GroupRequest> m_groupRequests;
    QList<QJsonObject> m_replies;
    QList<FaceAlarm> m_faceAlarms;
    QList<QByteArray> m_sessionEvents; // texts of the face-session events delivered

protected:
    void customEvent(QEvent* event) override;
};
