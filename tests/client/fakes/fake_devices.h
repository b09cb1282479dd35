// Devices, groups and channels as the users, rights and logs read them,
// until the device object and the tree load themselves: devices go into the
// registry's device list, groups and channels into its tree. Everything
// made here is removed again when the object goes.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class DeviceIteminfo;
class ztChannelData;
class ztGroupData;
class ztItemData;

namespace zt_fake {

// The remote rights of a device account as its login reply carries them:
// per kind the flag, the mask of channels 0-31 and the extension words.
struct RemoteRightsReply {
    struct Kind {
        bool allowed = true;
        quint32 mask = 0xFFFFFFFFu;
        QList<quint32> words; // channels 32 and up, eight words on the wire
    };
    Kind preview, playback, backup, ptz;
    QJsonObject json() const;
};

struct DeviceSpec {
    qint64 id = 1;
    QString name = QStringLiteral("NVR");
    quint64 groupId = 0;      // the device's own group
    int vendor = 0;           // VendorType
    int isHttps = 2;          // 0 HTTP API, 1 over HTTPS, 2 private protocol only
    bool confirmsRights = false;
    // A face device: the face-operation and face-alarm capabilities, its own
    // face request hub and the face groups a group reply gave it.
    bool face = false;
    QMap<qint64, QJsonObject> faceGroups;
    // The device object makes its connections as one loaded from the
    // database does: its wrapper's reports reach the tree and the alarms.
    bool wired = false;
    QJsonObject loginReply = RemoteRightsReply().json();
};

// The face groups of the simulator's face devices: 1 "Stranger", the
// coloured 2 (allow list, green) and 3 (block list, red), 4 (internal), 5.
QMap<qint64, QJsonObject> standardFaceGroups();

class FakeDevices
{
public:
    FakeDevices();
    ~FakeDevices();
    FakeDevices(const FakeDevices&) = delete;
    FakeDevices& operator=(const FakeDevices&) = delete;

    DeviceIteminfo* addDevice(const DeviceSpec& spec);
    ztGroupData* addGroup(quint64 id, const QString& name);
    // A channel of the device, in the given group (the device's own group
    // when groupId is 0).
    ztChannelData* addChannel(quint64 id, DeviceIteminfo* device, qint64 number, quint64 groupId = 0,
                              const QString& name = QString());
    // A deleted-channel entry of the log search: keeps its group's id and name.
    ztChannelData* deletedChannel(quint64 id, quint64 groupId, const QString& groupName, const QString& name);
    // Places a node under another in the tree's hierarchy (a group under the
    // tree's root or a group, a channel under its group); taken out again,
    // last first, before anything made here goes.
    void attach(ztItemData* parent, ztItemData* child);
    // Forgets the channel: the tree frees it (a device deleted in a test).
    void handOver(ztChannelData* channel);

private:
    QList<DeviceIteminfo*> m_devices;
    QList<ztGroupData*> m_groups;
    QList<ztChannelData*> m_channels;
    QList<ztChannelData*> m_deleted;
    QList<QPair<ztItemData*, ztItemData*>> m_attached;
};

} // namespace zt_fake
