// What the logged-in operator may do: feature rights from the account's own
// record, channel rights from its TChannelRight rows (loaded once, when the
// object is built), the login mode, and for the maker's devices reached
// over the private protocol the rights of the device account the client
// logged in with. One object exists at a time; the registry rebuilds it
// whenever the current user changes. Every question is asked on the main
// thread and answered on demand.
#pragma once

#include "ztchannelright.h"

#include <QObject>

class ZTUser;
class ztChannelData;

class ZTCurUserRight : public QObject
{
    Q_OBJECT
public:
    // Loads a sub user's channel rights (blocking); the user is not owned.
    explicit ZTCurUserRight(ZTUser* user, QObject* parent = nullptr);
    ~ZTCurUserRight() override;

    ZTUser* user() const { return m_user; }

    // --- feature rights (the account's record; the super user may all) ---
    bool isSuperUser() const;
    bool isPermissionAddUser() const;
    bool isPermissionDeleteUser() const;
    bool isPermissionDevice() const;
    bool isPermissionLogOP() const;
    bool isPermissionEmapOP() const;
    bool isPermissionLocalRecordSchedule() const;
    bool isPermissionAlrmConfig() const;
    bool isPermissionFaceOP() const;
    bool isPermissionVehicleOP() const;
    bool isPermissionAISearchOP() const;
    bool isPermissionDataAnalyzeOP() const;
    bool isPermissionTopologyOP() const;
    bool isPermissionAttendanceOP() const;
    bool isPermissionAISceneOP() const;
    bool isPermissionAIConfigOP() const;

    // --- channel rights (user part, then for four of them the device part) ---
    bool isPermissionChannelLiveview(ztChannelData* channel) const;
    bool isPermissionChannelPTZCtrl(ztChannelData* channel) const;
    bool isPermissionChannelCapture(ztChannelData* channel) const;
    bool isPermissionChannelRecord(ztChannelData* channel) const;
    bool isPermissionChannelPlayback(ztChannelData* channel) const;
    bool isPermissionChannelDownRecord(ztChannelData* channel) const;
    bool isPermissionChannelLocalRecordSchedule(ztChannelData* channel) const;
    bool isPermissionChannelLocalplayBack(ztChannelData* channel) const;

    // The channel's entry of the map, or null.
    ZTChannelRight* searchChannleRight(ztChannelData* channel) const;
    // The device part alone: kind 0 preview, 1 playback, 2 PTZ, 3 backup
    // (any other kind has no mask and is denied at the last step).
    bool devRemoteRight(int kind, ztChannelData* channel) const;
    // Puts the entry under the channel id (replacing one there) and owns it.
    // Main thread only.
    void addRightsforChannel(quint64 channelId, ZTChannelRight* right);

    // From a database job: hands the rights of a newly inserted row (all
    // granted) to the current user's rights object on the main thread, to
    // whichever object is current when it arrives.
    static void postRightsForChannel(qint64 userId, quint64 channelId);

    enum DeviceRightKind { PreviewKind = 0, PlaybackKind = 1, PtzKind = 2, BackupKind = 3 };

private:
    bool feature(quint8 column) const;
    bool userPart(ztChannelData* channel, bool ZTChannelRight::*flag) const;
    bool devicePart(int kind, ztChannelData* channel, bool skipSelfConfirm) const;

    ZTChannelRightMap m_rights;
    ZTUser* m_user = nullptr;
};
