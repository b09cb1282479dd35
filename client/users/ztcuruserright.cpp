#include "ztcuruserright.h"

#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztchannelrighttable.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"
#include "ztuser.h"

#include <QCoreApplication>
#include <QThread>

ZTCurUserRight::ZTCurUserRight(ZTUser* user, QObject* parent)
    : QObject(parent)
    , m_user(user)
{
    if (m_user && m_user->Type != 0)
        m_rights = ZTChannelRightTable().getChannelRights(m_user);
}

ZTCurUserRight::~ZTCurUserRight()
{
    qDeleteAll(m_rights);
    m_rights.clear();
}

bool ZTCurUserRight::isSuperUser() const
{
    return m_user && m_user->Type == 0;
}

bool ZTCurUserRight::feature(quint8 column) const
{
    if (!m_user)
        return false;
    return m_user->Type == 0 || column != 0;
}

bool ZTCurUserRight::isPermissionAddUser() const
{
    const ZTUser* cur = Model_ServiceLocator::getCurUser();
    return cur && cur->Type != 1;
}

bool ZTCurUserRight::isPermissionDeleteUser() const
{
    return isPermissionAddUser();
}

bool ZTCurUserRight::isPermissionDevice() const { return m_user && feature(m_user->DeviceOP); }
bool ZTCurUserRight::isPermissionLogOP() const { return m_user && feature(m_user->LogOP); }
bool ZTCurUserRight::isPermissionEmapOP() const { return m_user && feature(m_user->EmapOP); }
bool ZTCurUserRight::isPermissionLocalRecordSchedule() const { return m_user && feature(m_user->LocalRecScheOP); }
bool ZTCurUserRight::isPermissionAlrmConfig() const { return m_user && feature(m_user->AlarmConfig); }
bool ZTCurUserRight::isPermissionFaceOP() const { return m_user && feature(m_user->FaceOP); }
bool ZTCurUserRight::isPermissionVehicleOP() const { return m_user && feature(m_user->VehicleOP); }
bool ZTCurUserRight::isPermissionAISearchOP() const { return m_user && feature(m_user->AISearchOP); }
bool ZTCurUserRight::isPermissionDataAnalyzeOP() const { return m_user && feature(m_user->DataAnalyzeOP); }
bool ZTCurUserRight::isPermissionTopologyOP() const { return m_user && feature(m_user->TopologyOP); }
bool ZTCurUserRight::isPermissionAttendanceOP() const { return m_user && feature(m_user->AttendanceOP); }
bool ZTCurUserRight::isPermissionAISceneOP() const { return m_user && feature(m_user->AISceneOP); }
bool ZTCurUserRight::isPermissionAIConfigOP() const { return m_user && feature(m_user->AIConfigOP); }

ZTChannelRight* ZTCurUserRight::searchChannleRight(ztChannelData* channel) const
{
    return channel ? m_rights.value(channel->m_id, nullptr) : nullptr;
}

bool ZTCurUserRight::userPart(ztChannelData* channel, bool ZTChannelRight::*flag) const
{
    if (Model_ServiceLocator::zt_nLoginType != 0 || isSuperUser())
        return true;
    const ZTChannelRight* r = searchChannleRight(channel);
    return r && r->*flag;
}

bool ZTCurUserRight::devicePart(int kind, ztChannelData* channel, bool skipSelfConfirm) const
{
    DeviceIteminfo* dev = channel ? channel->getDevice() : nullptr;
    if (!dev)
        return false;
    // Devices with the HTTP API, and other makers' devices, enforce their
    // account's rights themselves.
    if (dev->m_IsHttps != 2)
        return true;
    if (dev->m_FactoryType != 0)
        return true;
    if (!skipSelfConfirm && dev->m_pParamWrap && dev->m_pParamWrap->isSupportDevConfirmPermission())
        return true;
    const DevRemoteRights r = dev->getDevRemoteRights();
    const qint64 n = channel->m_chNo;
    switch (kind) {
    case PreviewKind:
        return r.userPreview && DevRemoteRights::channelBit(r.previewMask, r.previewWords, n);
    case PlaybackKind:
        return r.userPlayBack && DevRemoteRights::channelBit(r.playbackMask, r.playbackWords, n);
    case PtzKind:
        return r.userPtzControl && DevRemoteRights::channelBit(r.ptzMask, r.ptzWords, n);
    case BackupKind:
        return r.userBackup && DevRemoteRights::channelBit(r.backupMask, r.backupWords, n);
    default:
        return false;
    }
}

bool ZTCurUserRight::devRemoteRight(int kind, ztChannelData* channel) const
{
    return devicePart(kind, channel, kind == BackupKind);
}

bool ZTCurUserRight::isPermissionChannelLiveview(ztChannelData* channel) const
{
    return userPart(channel, &ZTChannelRight::LiveView) && devicePart(PreviewKind, channel, false);
}

bool ZTCurUserRight::isPermissionChannelPTZCtrl(ztChannelData* channel) const
{
    return userPart(channel, &ZTChannelRight::PTZControl) && devicePart(PtzKind, channel, false);
}

bool ZTCurUserRight::isPermissionChannelCapture(ztChannelData* channel) const
{
    return userPart(channel, &ZTChannelRight::Capture);
}

bool ZTCurUserRight::isPermissionChannelRecord(ztChannelData* channel) const
{
    return userPart(channel, &ZTChannelRight::Record);
}

bool ZTCurUserRight::isPermissionChannelPlayback(ztChannelData* channel) const
{
    return userPart(channel, &ZTChannelRight::Playback) && devicePart(PlaybackKind, channel, false);
}

bool ZTCurUserRight::isPermissionChannelDownRecord(ztChannelData* channel) const
{
    // Download always consults the device's backup mask, even on devices
    // that confirm the other rights themselves.
    return userPart(channel, &ZTChannelRight::DownloadRecord) && devicePart(BackupKind, channel, true);
}

bool ZTCurUserRight::isPermissionChannelLocalRecordSchedule(ztChannelData* channel) const
{
    return userPart(channel, &ZTChannelRight::RemoteRecord);
}

bool ZTCurUserRight::isPermissionChannelLocalplayBack(ztChannelData* channel) const
{
    return userPart(channel, &ZTChannelRight::LocalPlayBack);
}

void ZTCurUserRight::addRightsforChannel(quint64 channelId, ZTChannelRight* right)
{
    if (!right)
        return;
    ZTChannelRight* old = m_rights.value(channelId, nullptr);
    if (old && old != right)
        delete old;
    right->setParent(nullptr);
    m_rights.insert(channelId, right);
}

void ZTCurUserRight::postRightsForChannel(qint64 userId, quint64 channelId)
{
    auto add = [userId, channelId] {
        ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
        if (!rights)
            return;
        auto* r = new ZTChannelRight;
        r->initDefaultRight(userId, channelId);
        rights->addRightsforChannel(channelId, r);
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // The map is read on the main thread only: new entries are made there.
    if (QThread::currentThread() == app->thread())
        add();
    else
        QMetaObject::invokeMethod(app, add, Qt::QueuedConnection);
}
