// Channels handed to the remote playback page without its search button: a
// group from the live tree or dropped on a window, a channel dropped on a
// window. Each goes into a free window, is searched for the selected day and
// plays; the layout grows to show them.
#include "widget_playback.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "sstoolbutton.h"
#include "widget_playback_timectrl.h"
#include "widget_playback_video.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztdevparamwrap.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"

#include <QPointer>

namespace {
constexpr int kMostOpened = 16;

void setPlaybackCheck(ztChannelData* channel, int state)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !channel)
        return;
    const QModelIndex i = tree->indexFromObject(channel);
    if (i.isValid())
        tree->setData(i, state, 373);
    else
        channel->m_nPlaybackCheck = state;
}
} // namespace

// Smart search plays one channel of a recorder with the ability only: the
// refusal's message, or 0 when the channel may go on.
static int smartSearchRefusal(ztChannelData* channel)
{
    DeviceIteminfo* d = channel ? channel->getDevice() : nullptr;
    if (!d || !d->m_pParamWrap)
        return 0;
    if (d->isIPCDevice())
        return 1412;
    if (!d->m_pParamWrap->isSupportSmartSearch())
        return 1437;
    return 0;
}

void Widget_Playback::openDragDevResp(ztItemData* item)
{
    m_openedGroups.append(item);
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    // Only a group the registry holds now is opened.
    ztGroupData* group = nullptr;
    if (tree && item)
        for (ztGroupData* g : tree->groups())
            if (static_cast<ztItemData*>(g) == item)
                group = g;
    if (!group)
        return;
    QList<ztChannelData*> channels;
    tree->getChnsByGroupID(channels, group->m_id);

    if (m_bSmartSearch) {
        if (channels.size() > 1) {
            Msg().warning(LoadStringFromID(1381));
            return;
        }
        if (channels.size() == 1)
            if (const int refusal = smartSearchRefusal(channels.first())) {
                m_pBtnSearch->setEnabled(true);
                Msg().warning(LoadStringFromID(refusal));
                return;
            }
    }
    for (Widget_Playback_Video* w : m_windows)
        if (w->m_bPlaying && w->getChannel() && channels.contains(w->getChannel())) {
            Msg().warning(LoadStringFromID(1299));
            return;
        }
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    QList<ztChannelData*> allowed, refused;
    for (ztChannelData* c : channels) {
        if (allowed.size() >= kMostOpened)
            break;
        if (rights && rights->isPermissionChannelPlayback(c))
            allowed << c;
        else
            refused << c;
    }
    if (m_bSyncPlay) {
        if (m_pSyncSession)
            Msg().warning(LoadStringFromID(1299));
        else
            openCurDevChannels(allowed);
        return;
    }
    if (!refused.isEmpty()) {
        const QString head = refused.size() == 1 ? LoadStringFromID(282) + refused.first()->itemName() + QLatin1Char(' ')
                                                 : LoadStringFromID(254);
        Msg().error(head + LoadStringFromID(183));
    }
    QPointer<Widget_Playback> self(this);
    for (ztChannelData* c : QList<ztChannelData*>(allowed)) {
        Widget_Playback_Video* shown = nullptr;
        for (Widget_Playback_Video* w : m_windows)
            if (w->getChannel() == c)
                shown = w;
        if (!shown)
            continue;
        setPlaybackCheck(c, 2);
        // A refused month search has no end to wait for.
        if (searchRecFilesByMonth(c))
            StartWaitForDialg();
        if (!self)
            return;
        shown->setSelected(true);
        if (!shown->m_bPlaying)
            shown->play();
        allowed.removeAll(c);
    }
    openCurDevChannels(allowed);
}

void Widget_Playback::openCurDevChannels(const QList<ztChannelData*>& channels)
{
    QPointer<Widget_Playback> self(this);
    QList<Widget_Playback_Video*> opened;
    int d = 0;
    for (ztChannelData* c : channels) {
        while (d < m_windows.size() && d < kMostOpened && m_windows[d]->m_bPlaying)
            ++d;
        if (d >= m_windows.size() || d >= kMostOpened)
            break;
        Widget_Playback_Video* w = m_windows[d];
        if (ztChannelData* old = w->getChannel()) {
            setPlaybackCheck(old, 0);
            searchRecFilesByMonth(old);
        }
        setPlaybackCheck(c, 2);
        w->setSelected(true);
        searchResponseByDrag(c, w, false);
        if (!self)
            return;
        if (w->playHandle())
            opened << w;
        ++d;
    }
    if (m_bSyncPlay && !opened.isEmpty() && !m_pSyncSession)
        startSyncSession(opened);
    int highest = -1;
    for (int i = 0; i < m_windows.size(); ++i)
        if (m_windows[i]->getChannel())
            highest = i;
    const int n = highest >= 0 ? highest + 1 : 4;
    for (int i = 0; i < m_layoutCounts.size(); ++i)
        if (m_layoutCounts[i] >= n) {
            SetScreenLayout(i);
            break;
        }
}

void Widget_Playback::searchResponseByDrag(ztChannelData* channel, QWidget* window, bool startSync)
{
    if (!channel)
        return;
    if (m_bSyncPlay && m_pSyncSession) {
        Msg().warning(LoadStringFromID(1299));
        return;
    }
    if (m_bSmartSearch)
        if (const int refusal = smartSearchRefusal(channel)) {
            m_pBtnSearch->setEnabled(true);
            Msg().warning(LoadStringFromID(refusal));
            return;
        }
    QPointer<Widget_Playback> self(this);
    // A refused month search has no end to wait for.
    if (searchRecFilesByMonth(channel))
        StartWaitForDialg();
    if (!self)
        return;
    freeSearchRecords();
    m_nSearchMode = 2;
    auto* target = qobject_cast<Widget_Playback_Video*>(window);
    if (!target || !m_windows.contains(target))
        return;
    for (Widget_Playback_Video* w : m_windows)
        if (w->getChannel() == channel)
            return;
    m_nSearchFinished = 0;
    m_pTimeCtrl->ClearWndRecFile(target->getWndIndex());
    target->setChannel(channel);
    if (search(channel, target->getWndIndex(), true)) {
        m_nPageMode = 0;
        StartWaitForDialg();
        if (!self)
            return;
        if (target->m_bPlaying)
            target->stop();
        target->play();
    } else if (reportSearchFailures()) {
        freeSearchRecords();
    }
    calendarLock(anyWindowPlaying());
    if (startSync && m_bSyncPlay && target->playHandle() && !m_pSyncSession)
        startSyncSession({target});
}
