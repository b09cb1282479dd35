// The live page's grid commands: layout, side panel, stop and open all, the
// sound button, scale, saved views and tours, stream types of channels and
// groups, and the buttons that follow the selected window.
#include "ztpreview.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewdevlist.h"
#include "previewmap.h"
#include "previewtree.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "videocontrolbarmanager.h"
#include "widget_playback.h"
#include "widget_confirmbox.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"
#include "ztgroupchtable.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "ztshellhost.h"
#include "ztvideoscreen.h"
#include "ztvideoscreenlayout.h"
#include "ztvideoscreenlayoutmenu.h"
#include "ztview.h"
#include "ztvolumewidget.h"
#include "ztxpcombobox.h"

#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

// An index without a layout changes nothing. The stream buttons are adjusted in device login
// alone, before the new layout is set.
void ZTPreview::switchScreenLayout(int index)
{
    ZTVideoScreenLayoutManager* manager = ZTVideoScreenLayoutManager::instance();
    ZTVideoScreenLayout* layout = manager ? manager->getLayout(index) : nullptr;
    if (!layout)
        return;
    if (devLogin()) {
        DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
        ZTDevParamWrap* w = d ? d->m_pParamWrap : nullptr;
        int limit = 0;
        if (d && d->m_LimitMainStream) {
            limit = d->m_MainStreamLimit;
            // The stored window count wins over the layout's own. With a limit of 4, nine windows
            // disable the main stream and four enable it. A relayed device in the variant edition
            // gets it enabled just when it is exempt; otherwise the button stays as it was.
            const int windows = m_layoutCounts.value(index, layout->count());
            if (windows > limit)
                m_pBtnMainStream->setEnabled(false);
            else if (!(variantEdition() && isRelayed(d)))
                m_pBtnMainStream->setEnabled(true);
            else if (isExemptModel(d, 0))
                m_pBtnMainStream->setEnabled(true);
        }
        // Runs after the limit step and overrides it for 4K devices: every layout but index 0 is
        // moved to the sub stream.
        if (variantEdition() && !isExemptModel(d, 0) && w && w->isSupport4KType()) {
            if (index != 0) {
                m_pBtnSubStream->click();
                m_pBtnMainStream->setEnabled(false);
            } else {
                m_pBtnMainStream->setEnabled(true);
            }
        }
    }
    // Stored before setLayout, so whatever that call triggers already reads the new index.
    m_nCurLayout = index;
    m_pVideoScreen->setLayout(*layout);
}

void ZTPreview::showLayoutMenu()
{
    if (!devLogin())
        m_pLayoutMenu->setLayoutNums(128);
    // The size has to be settled first, because the position below is worked out from the menu's
    // width and height.
    m_pLayoutMenu->adjustSize();
    const QPoint corner = m_pControlBar->mapToGlobal(m_pBtnLayout->geometry().topRight());
    // Places the menu directly above the button with the right edges in line. A corner at 500,700
    // and a menu of 200 by 300 give 301,400: it covers columns 301 to 500 and rows 400 to 699. The
    // + 1 is needed because QRect's right edge is the last column inside the rectangle.
    m_pLayoutMenu->move(corner.x() - m_pLayoutMenu->width() + 1, corner.y() - m_pLayoutMenu->height());
    if (!devLogin())
        m_pLayoutMenu->ShowCustomLayout();
    m_pLayoutMenu->show();
    m_pLayoutMenu->raise();
}

void ZTPreview::OnBtnShowOrHide()
{
    // isHidden() tells whether the panel itself was hidden, not whether it is on screen, so the
    // toggle also works while the page is not visible.
    const bool show = m_pLeftWidget->isHidden();
    m_pLeftWidget->setVisible(show);
    m_pBtnShow->setIcon(QIcon(ResFun::GetSvgResUrlByName(show ? QStringLiteral("preview/hide")
                                                              : QStringLiteral("preview/show"),
                                                         true)));
}

void ZTPreview::OnLeftCurWidgetChange()
{
    // The page is chosen by the button that sent the signal. A direct call has no sender and
    // changes nothing.
    QObject* s = sender();
    if (s == m_pBtnGroup)
        m_pStackLeft->setCurrentWidget(m_pWidgetGroup);
    else if (s == m_pBtnView)
        m_pStackLeft->setCurrentWidget(m_pWidgetView);
    else if (s == m_pBtnPTZ)
        m_pStackLeft->setCurrentWidget(m_pWidgetPTZ);
}

void ZTPreview::onStopAllClicked()
{
    if (PreviewVideoFrame* tile = m_pVideoScreen->curVideo())
        if (tile->channel())
            tile->video()->close_Volume();
    // The tour is ended before the windows are stopped, so it is no longer running when they go
    // down.
    if (m_bTourRunning)
        stopTour();
    m_pVideoScreen->stopAllPreview();
    setSoundButtonOff();
}

// Stops the windows without ending a running tour, unlike onStopAllClicked.
void ZTPreview::doStopAllClicked()
{
    m_pVideoScreen->stopAllPreview();
    setSoundButtonOff();
}

// Puts the volume panel back to off at 25 in a range of 0 to 100. m_bVolOpen is left alone, so a
// panel the user had open returns when doCurVideoStatusChanged next meets a channel.
void ZTPreview::setSoundButtonOff()
{
    setStrip(m_pBtnVolume, QStringLiteral("preview/sound_off"));
    m_pBtnVolume->setEnabled(false);
    m_volWid->Reset(false, 25, 0, 100);
    m_volWid->hide();
}

void ZTPreview::doOpenAllClicked()
{
    if (devLogin())
        m_pVideoScreen->openDevAllPreview(false, false);
    else
        m_pVideoScreen->openAllPreview();
}

void ZTPreview::doSoundButtonClicked()
{
    m_pVideoScreen->controlBarManager()->hideControlBar();
    PreviewVideoFrame* tile = m_pVideoScreen->curVideo();
    ztChannelData* channel = tile ? tile->channel() : nullptr;
    DeviceIteminfo* d = channel ? channel->getDevice() : nullptr;
    ZTDevParamWrap* w = d ? d->m_pParamWrap : nullptr;
    // One test covers an empty selection, a window without a channel and a channel without a
    // device, since each of them leaves w null.
    if (!w)
        return;
    if (!w->isSupportAudio()) {
        Msg().error(LoadStringFromID(183));
        return;
    }
    if (!tile->video() || !tile->video()->isPlaying())
        return;
    if (m_volWid->isHidden()) {
        m_volWid->show();
        // Remembers that the user wants the panel open: doCurVideoStatusChanged hides it over an
        // empty window and shows it again for the next channel. The light and siren panels are
        // closed so that they do not stay open beside it.
        m_bVolOpen = true;
        m_AudioAlarmWid->hide();
        m_LightWid->hide();
    } else {
        m_volWid->hide();
        m_bVolOpen = false;
    }
}

void ZTPreview::OnSwitchScaleChange(int index)
{
    m_pVideoScreen->OnSwitchVideoScale(index);
}

void ZTPreview::syncCurrentVideo(const QModelIndex& index)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    // The view's index belongs to the proxy and must be mapped before the group model can read it.
    // Object type 3 is a channel, which makes the cast below valid; any other node clears the
    // selection.
    const QModelIndex source = m_pProxy ? m_pProxy->mapToSource(index) : index;
    if (!tree || tree->objectTypeFromIndex(source) != 3) {
        m_pVideoScreen->setSelectedVideo(nullptr);
        return;
    }
    selectShowing(static_cast<ztChannelData*>(tree->objectPointFromIndex(source)));
}

// Selects the window that shows the channel, even when it belongs to another screen. This screen's
// selection is then cleared and the other's set. A channel that is not being shown clears the
// selection here.
void ZTPreview::selectShowing(ztChannelData* channel)
{
    PreviewVideo* v = nullptr;
    // The list may hold null entries, so the first usable preview is taken.
    for (PreviewVideo* p : PreviewMap::getPreviewVideo(channel))
        if (p) {
            v = p;
            break;
        }
    ZTVideoScreen* other = v ? v->m_pVideoScreenGrid : nullptr;
    if (v && other == m_pVideoScreen) {
        m_pVideoScreen->setSelectedVideo(v->frame());
        m_pVideoScreen->controlBarManager()->hideControlBar();
    } else if (v && other) {
        m_pVideoScreen->setSelectedVideo(nullptr);
        other->setSelectedVideo(v->frame());
        m_pVideoScreen->controlBarManager()->hideControlBar();
        other->controlBarManager()->hideControlBar();
    } else {
        m_pVideoScreen->setSelectedVideo(nullptr);
        m_pVideoScreen->controlBarManager()->hideControlBar();
    }
}

// Brings the buttons, the sound and the PTZ panels in line with the newly selected window. No
// window and a window without a channel are settled first and return early.
void ZTPreview::doCurVideoStatusChanged(PreviewVideoFrame* tile)
{
    if (!tile) {
        m_pBtnVolume->setEnabled(false);
        m_pBtnLight->hide();
        m_pBtnBuzzer->hide();
        m_volWid->hide();
        return;
    }
    ztChannelData* channel = tile->channel();
    if (!channel) {
        m_pBtnVolume->setEnabled(false);
        m_pBtnLight->hide();
        m_pBtnBuzzer->hide();
        m_pBtnRBLight->hide();
        // The sound is reset once nothing plays any more. While other windows still play, just the
        // panel is hidden and its switch and volume are kept for the next channel.
        if (m_pVideoScreen->isAllPreviewStop())
            setSoundButtonOff();
        m_volWid->hide();
        return;
    }
    PreviewVideo* video = tile->video();
    DeviceIteminfo* d = channel->getDevice();
    ZTDevParamWrap* w = d ? d->m_pParamWrap : nullptr;
    const quint64 n = quint64(channel->m_chNo);
    m_pBtnVolume->setEnabled(true);
    if (m_volWid->isHidden() && m_bVolOpen)
        m_volWid->show();
    // Sound follows the selection: if the panel's switch is on, the newly selected video is opened
    // at the same volume.
    if (m_volWid->isOn() && video && video->isPlaying()) {
        video->openSound();
        video->setVolumeResp(m_volWid->volume());
    }
    if (devLogin()) {
        const bool light = w && w->isSupportLightSetting(n);
        m_pBtnLight->setVisible(light);
        if (light) {
            queryLightParam();
            // Selecting a window merely reads the light state, so requests left over from an
            // earlier button click are dropped.
            m_bLightRequested = m_bAlarmRequested = false;
        }
        m_pBtnBuzzer->setVisible(w && w->isSupportSpeakerSetting(n));
        m_pBtnRBLight->setVisible(w && w->isSupportRedBlueLight(n));
    } else {
        m_pBtnLight->hide();
        m_pBtnBuzzer->hide();
    }
    if (video && video->channel()) {
        // The HTTP replies and alarm reports of the previous channel's device
        // no longer concern the page.
        if (m_pPtzDevice) {
            // Has to happen before configurePtz at the end, which connects the new device and sets
            // m_pPtzDevice again. In the reverse order the fresh connections would be removed.
            disconnect(m_pPtzDevice, &DeviceIteminfo::sendHttpObjSigPreviewPTZ, this, &ZTPreview::recHttpResp);
            if (m_pPtzDevice->m_pParamWrap)
                disconnect(m_pPtzDevice->m_pParamWrap, &ZTDevParamWrap::httpAlarmInfo, this,
                           &ZTPreview::analysisHttpAlaram);
            m_pPtzDevice = nullptr;
        }
        // The light record belongs to the channel it was read for.
        if (m_pSelectedChannel != video->channel())
            m_lightRecord = QJsonObject();
        // These two outlive the selection of an empty window, because they are replaced only when
        // the selected video has a channel. The PTZ and alarm replies are matched against them.
        m_pSelectedChannel = video->channel();
        m_pSelectedVideo = video;
    }
    configurePtz(video, channel);
}

// Rows outside the list give null, including the -1 that a list without a current row reports.
ztChannelData* ZTPreview::listChannel(int row) const
{
    DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
    return d && row >= 0 && row < d->m_Channels.size() ? d->m_Channels.at(row) : nullptr;
}

// In device login the current channel comes from the flat channel list, otherwise from the group
// tree, where any node but a channel gives null.
ztChannelData* ZTPreview::currentChannel() const
{
    if (devLogin())
        return listChannel(m_pListCh->currentRow());
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !m_pProxy)
        return nullptr;
    const QModelIndex source = m_pProxy->mapToSource(m_pGroupTree->currentIndex());
    if (tree->objectTypeFromIndex(source) != 3)
        return nullptr;
    return static_cast<ztChannelData*>(tree->objectPointFromIndex(source));
}

ztItemData* ZTPreview::currentGroup() const
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !m_pProxy)
        return nullptr;
    const QModelIndex source = m_pProxy->mapToSource(m_pGroupTree->currentIndex());
    // Object type 2 is a group. A channel or device node gives null, and the group commands then
    // do nothing.
    return tree->objectTypeFromIndex(source) == 2 ? tree->objectPointFromIndex(source) : nullptr;
}

// Changes the stored type first, then the table, then the running previews. A null channel stands
// for the current one, and the main stream limit is tested in that case alone; a channel passed in
// by the caller is not checked against it.
void ZTPreview::setChannelStream(ztChannelData* channel, int type, bool checkLimit)
{
    if (!channel) {
        channel = currentChannel();
        if (!channel)
            return;
        if (devLogin() && type == 0 && checkLimit) {
            DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
            // The tiles' own cap lets the count pass the limit, so "equal"
            // alone would never refuse again.
            if (d && d->m_LimitMainStream && PreviewVideo::s_mainStreamNum >= d->m_MainStreamLimit) {
                Msg().info(LoadStringFromID(284));
                return;
            }
        }
    }
    if (channel->m_streamType == type)
        return;
    // Kept so that the change can be undone if the table refuses it.
    const qint64 old = channel->m_streamType;
    DeviceIteminfo* d = channel->getDevice();
    ZTDevParamWrap* w = d ? d->m_pParamWrap : nullptr;
    channel->m_streamType = type == 1 && w && w->isBatterypowered(quint64(channel->m_chNo)) ? 0 : type;
    // In device login the change is not written to the table.
    if (!devLogin()) {
        ztgroupChTable table;
        if (!table.modChannel(*channel)) {
            // The message depends on the requested type: 237 for 0, 242 for 1 and 239 for 2.
            // qBound keeps the lookup inside the array for any other value. After a failed save
            // the old type is restored and the running previews are not touched.
            static const int messages[3] = {237, 242, 239};
            Msg().error(LoadStringFromID(messages[qBound(0, type, 2)]));
            channel->m_streamType = old;
            return;
        }
    }
    for (PreviewVideo* v : PreviewMap::getPreviewVideo(channel))
        if (v)
            v->setStreamType(type);
}

void ZTPreview::mainStream(ztChannelData* channel)
{
    setChannelStream(channel, 0, true);
}

void ZTPreview::subStream(ztChannelData* channel)
{
    setChannelStream(channel, 1, true);
}

void ZTPreview::mobileStream(ztChannelData* channel)
{
    setChannelStream(channel, 2, true);
}

void ZTPreview::mainStreamAll()
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    // currentGroup gives null when there is no model, so a group here means tree can be used
    // unchecked.
    if (ztItemData* group = currentGroup())
        for (ztChannelData* c : tree->getAllChannel(group))
            mainStream(c);
}

void ZTPreview::subStreamAll()
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (ztItemData* group = currentGroup())
        for (ztChannelData* c : tree->getAllChannel(group))
            subStream(c);
}

void ZTPreview::openAllChannel()
{
    if (ztItemData* group = currentGroup())
        m_pVideoScreen->openGroupRequest(group);
}

void ZTPreview::closeAllChannel()
{
    ztItemData* group = currentGroup();
    if (!group)
        return;
    // A channel may be open in several previews, also on other screens, and all those with a frame
    // are stopped. The sound button is reset only if nothing on this page's screen is left
    // running.
    for (ztChannelData* c : Model_ServiceLocator::getGroupModel()->getAllChannel(group))
        for (PreviewVideo* v : PreviewMap::getPreviewVideo(c))
            if (v && v->frame())
                v->frame()->stopPreview(true);
    m_pVideoScreen->controlBarManager()->hideControlBar();
    if (m_pVideoScreen->isAllPreviewStop())
        setSoundButtonOff();
}

void ZTPreview::OnPlayback()
{
    ZTShellHost* host = ZTShellHost::instance();
    if (!host || !host->isMainWindow(Model_ServiceLocator::getMainWnd()))
        return;
    // The page is opened before it is looked up by name below. If the lookup gives some other
    // widget, the cast yields null and the group is not handed over.
    host->openPage(1);
    if (ztItemData* group = currentGroup())
        if (auto* page = qobject_cast<Widget_Playback*>(host->openedPage(QStringLiteral("Remote_PlayBack"))))
            page->openDragDevResp(group);
}
