// What a device object asks of the client around it: the channel tree, the
// device list, the alarm distributor and the login mode. The device library
// cannot reach those itself (they are built above it); the service registry
// installs the host that forwards to them. Without a host the device object
// keeps only its own state.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>

class QObject;
class QWidget;
class WaitingDialog;

class DeviceIteminfo;
class devBase;
class ztChannelData;

// The edition switches the device objects and their capability wrappers read
// (all off in the standard edition).
struct DeviceEditionSwitches {
    bool relayStreamLimit = false; // relay stream limits, HTTP upgrade for all, HD/SD labels
    bool pirAltBit = false;        // the PIR capability is bit 5 of "PageControl2"
    QString noStreamChoiceModel;   // model without the stream-kind choice (empty: none)
    bool relayNotice = false;      // tell the live page (and the operator) when the link is relayed
    bool channelKeys = false;      // channel keys always "CH<n>"; new channels' stream by 4K, model, relay
    QStringList mainStreamModels;  // models whose new channels take the main stream (channelKeys only)
};

class DeviceObjectHost
{
public:
    virtual ~DeviceObjectHost() = default;

    // 0 account login (channels live in the tree), 1 device login.
    virtual int loginMode() const = 0;

    // --- the group and channel tree (normal mode)
    // Sets the two flags of the device's own group node, when the tree has it.
    virtual void setGroupFlags(quint64 groupId, bool httpApi, bool singleCamera) = 0;
    virtual void updateChStates(DeviceIteminfo* device, int channel, bool perChannel, int kind) = 0;
    virtual void updateChStatesForRealDev(DeviceIteminfo* device, int channel, bool perChannel) = 0;
    virtual void updateGrpIconStatusForDev(DeviceIteminfo* device) = 0;
    virtual void openPreviewForChLogin(DeviceIteminfo* device) = 0;
    // The device's channel nodes of the tree, appended to out.
    virtual void getChsForDev(quint64 deviceId, QList<ztChannelData*>& out, int channel) = 0;
    // At logout: the node's record searches are stopped and it is no longer
    // marked as searched; an open remote playback page searches its month again.
    virtual void channelLoggedOut(ztChannelData* channel, devBase* facade) = 0;

    // Keeps exactly one connection from the P2P server owner's restart
    // signal to the device's ResetLoginDev.
    virtual void connectResetLogin(DeviceIteminfo* device) = 0;

    // A channel node takes a state: sync (-1: leave the live views) for its
    // live views, status (0 online, else offline) and record state for its bits.
    virtual void setChannelState(ztChannelData* channel, int sync, int status, int recordState) = 0;
    virtual quint64 channelNumber(const ztChannelData* channel) const = 0;

    // --- the device list
    virtual void sendDevConnectStatus(qint64 deviceId) = 0;
    virtual void setDeviceInfo() = 0;
    virtual void openOnvifSearchTime() = 0;

    // --- the alarm distributor
    virtual void distributeAlarm(DeviceIteminfo* device, int alarmCode, quint64 channel, int on,
                                 uint64_t time) = 0;
    virtual void insertJsonAlarmData(DeviceIteminfo* device, const char* text, int length) = 0;

    // --- the edition settings
    virtual DeviceEditionSwitches editionSwitches() const { return {}; }
    // Whether a device password is the edition's factory password (the
    // device-login mode then asks for a change).
    virtual bool isFactoryPassword(const QString& password) const
    {
        (void)password;
        return false;
    }
    virtual void updatePreviewDrawPic(DeviceIteminfo* device, int alarmCode, quint64 channel, int on,
                                      uint64_t time) = 0;
    virtual void videoLossRsp(DeviceIteminfo* device, int channel, bool lost) = 0;
    virtual void distributeHDDAlarm(DeviceIteminfo* device, int code, int state, uint64_t time) = 0;
    // A device exception for the operator (normal mode, once the alarm
    // pop-up exists): the pop-up list entry with the time as given, the
    // alarm log row at logTime, the exception sound where the edition has it.
    virtual void deviceException(DeviceIteminfo* device, const QString& timeText, const QDateTime& logTime,
                                 const QString& detail) = 0;

    // --- texts and pop-ups
    virtual QString text(int number) const = 0;
    enum class MessageKind { Error, Warning, Information, Success };
    virtual void showMessage(const QString& text, MessageKind kind) = 0;
    // "gen/liveDefaultStream" (1: new channels use the sub stream).
    virtual int liveDefaultStream() const = 0;

    // --- the face library, remote playback and local recording
    // The device's own face request hub (a child of the device); null: none.
    virtual QObject* newFaceHub(DeviceIteminfo* device)
    {
        (void)device;
        return nullptr;
    }
    // The registry's shared face request hub and picture playback object
    // (face-session events and, to the hub, pushed face alarms are delivered
    // to them synchronously); null: none.
    virtual QObject* sharedFaceHub() { return nullptr; }
    virtual QObject* picOperateObj() { return nullptr; }
    // The registry's face hub asks the device for its face groups.
    virtual void getFaceGroupInfo(DeviceIteminfo* device, const QString& msgId, int index)
    {
        (void)device, (void)msgId, (void)index;
    }
    // The settings switch of the face and AI functions.
    virtual bool faceFunctionsOn() const { return false; }
    // An HTTP API reply for a face hub (sharedFaceHub or the device's own).
    virtual void faceHubReply(QObject* hub, const QJsonObject& reply, DeviceIteminfo* device, int result, bool fromHttp)
    {
        (void)hub, (void)reply, (void)device, (void)result, (void)fromHttp;
    }
    // The device's face-alarm support reaches the pages that show the
    // face-alarm strip; called once per device by CreateConnection.
    virtual void connectFaceAlarm(DeviceIteminfo* device) { (void)device; }
    // The device's base information came: open configuration pages reload.
    virtual void configurationChanged() {}
    // Stops the device's alarm recording downloads.
    virtual void stopAlarmRecordForLogout(DeviceIteminfo* device) { (void)device; }
    // The configured device with this P2P id other than the given one; null: none.
    virtual DeviceIteminfo* deviceWithP2PId(const QString& p2pId, const DeviceIteminfo* except)
    {
        (void)p2pId, (void)except;
        return nullptr;
    }
    // An entry of the alarm pop-up list (shown), when the pop-up exists.
    virtual void alarmPopupEntry(const QString& time, const QString& device, const QString& kind,
                                 const QString& detail)
    {
        (void)time, (void)device, (void)kind, (void)detail;
    }

    // --- the busy dialog of an upgrade or remote test (a widget of the shell)
    // A new busy dialog with that parent, its animation started; null: none.
    virtual WaitingDialog* newWaitingDialog(QWidget* parent)
    {
        (void)parent;
        return nullptr;
    }
    // Runs it modally; returns once it has been closed.
    virtual void execWaitingDialog(WaitingDialog* dialog) { (void)dialog; }
    // Takes it from its parent, stops its animation and deletes it (also
    // while it runs: that ends its modal loop).
    virtual void deleteWaitingDialog(WaitingDialog* dialog) { (void)dialog; }

    // The upgrade dialogs the device asks for (upgradeDialogRequested) are
    // shown by the shell's dialog; called once per device by CreateConnection.
    virtual void connectUpgradeDialog(DeviceIteminfo* device) { (void)device; }

    // --- channel names
    // The device's channel names are taken after each login ("gen/synchronize").
    virtual bool synchronizeChannelNames() const { return false; }
    // Device-login mode: the device's names reached the channel nodes; the
    // main window's channel list shows them (in the editions that have it).
    virtual void setListViewChannelName(const QList<ztChannelData*>& channels) { (void)channels; }

    // --- a new channel count (normal mode)
    // Deletes the device's channel nodes numbered count or higher (rows
    // included); the numbers of those that stay.
    virtual QMap<quint64, bool> updateChannels(quint64 deviceId, int count) = 0;
    // Queued on the base worker: new rows (answer 1032, code 4, to the
    // receiver) or the new names of existing ones.
    virtual void addChannels(const QList<ztChannelData*>& channels, QObject* receiver) = 0;
    virtual void modChannels(const QList<ztChannelData*>& channels, QObject* receiver) = 0;
    // The new rows are stored: into the tree, rights for every user and the
    // default alarm linkage.
    virtual void newChannelsStored(DeviceIteminfo* device, const QList<ztChannelData*>& channels) = 0;
    // Imported channels were stored (with their rights): their default alarm
    // linkage. The nodes are read before the call returns.
    virtual void addDefaultAlarmConfig(const QList<ztChannelData*>& channels) { (void)channels; }
};
