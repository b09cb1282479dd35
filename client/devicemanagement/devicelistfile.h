// The device list file: every configured device, group and channel as one
// XML document, and its reading back. A file to import is outside input: it
// is checked whole (size, no document type or entities, counts, numbers,
// group parents) before anything of it is used, and refused with the
// number of the message that says why.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class DeviceIteminfo;
class ztChannelData;
class ztGroupData;

namespace DeviceListLimits {
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
constexpr int kMaxDevices = 4096;
constexpr int kMaxGroups = 4096;
constexpr int kMaxChannels = 65536;
constexpr int kMaxChannelsPerDevice = 256;
// The list's own elements have at most 14; the XML reader checks each new
// attribute against all before it, so thousands in one element would take
// it minutes.
constexpr int kMaxAttributesPerElement = 64;
} // namespace DeviceListLimits

class DeviceListFile
{
public:
    struct Device {
        QString name, address, kind, protocolName, p2pId, user, password;
        int vendor = 0;
        int loginType = 0;
        quint16 port = 0;
        quint32 channelCount = 0;
        quint64 id = 0, groupId = 0;
    };
    struct Group {
        QString name;
        quint64 id = 0, parentId = 0;
    };
    struct Channel {
        QString name;
        quint64 id = 0, groupId = 0, deviceId = 0;
        int number = 0, streamType = 0;
    };

    // Messages of a refused file; each takes the detail as %1.
    enum Refusal {
        Accepted = 0,
        RefusedDeclarations = 7909,
        RefusedSize = 7910,
        RefusedCounts = 7911,
        RefusedDeviceChannels = 7912,
        RefusedNumber = 7913,
        RefusedCycle = 7914,
        RefusedUnreadable = 7915,
        RefusedIllFormed = 7916,
        RefusedAttributes = 9900,
    };

    QList<Device> devices;
    QList<Group> groups;
    QList<Channel> channels;
    bool hasChildren = false;

    // Reads and checks the file at path; Accepted or the refusal, with what
    // it concerns in detail. On a refusal out is left empty.
    static int read(const QString& path, DeviceListFile& out, QString* detail);
    static int parse(const QByteArray& data, DeviceListFile& out, QString* detail);

    // The document of the export: devices in list order, groups and channels
    // in ascending id. User names and passwords are enciphered; characters
    // XML cannot carry are left out of the texts. Empty when the writer
    // failed.
    static QByteArray toXml(const QList<DeviceIteminfo*>& devices, const QMap<quint64, ztGroupData*>& groups,
                            const QMap<quint64, ztChannelData*>& channels);
    // The chosen name with its file-name part cut at the first point and
    // ".xml" appended.
    static QString exportPath(const QString& chosen);
    // Writes beside path and renames over it, for the owner only; a failed
    // write or close leaves no file and says why in error.
    static bool write(const QString& path, const QByteArray& data, QString* error);
};

// What an import stores, made from a checked file against the configuration:
// objects keyed by the file's ids, the ones already configured left out,
// names made unique. The maps' objects belong to whoever takes them.
class DeviceListImport
{
public:
    QMap<quint64, DeviceIteminfo*> devices;
    QMap<quint64, ztGroupData*> groups;
    QMap<quint64, ztChannelData*> channels;
    // Group id in the file -> file id of its configured twin device, or 0
    // for a group dropped with it.
    QMap<quint64, quint64> leftOutGroups;
    // Device id in the file -> its new name.
    QMap<quint64, QString> newNames;

    ~DeviceListImport();
    void plan(const DeviceListFile& file, const QList<DeviceIteminfo*>& configured, const QStringList& groupNames);
    // Groups below left-out devices' groups: kept under the top group when an
    // imported device is in them, dropped otherwise.
    void impDelGroup();
    void clear();

    // name, or name followed by "(n)" with n from 0 to 9999, not in taken.
    static QString uniqueName(const QString& name, const QSet<QString>& taken);
};
