// Smart search of the remote playback page: one channel in one window, a
// region of the picture drawn on the window's grid overlay, and day searches
// that ask the device for the stretches with motion inside it.
#include "widget_playback.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "sstoolbutton.h"
#include "widget_playback_timectrl.h"
#include "widget_playback_video.h"
#include "widget_playback_videos.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "zttreemodel.h"

#include <QCheckBox>
#include <QPointer>
#include <QToolButton>

// Switches smart search on and off and runs it for one window. OnSmartSearch clears all windows
// and flips m_bSmartSearch, the flag that makes search() add a region to its request.
// SmartSearchOperation then clears the drawing or searches the current window with it, going
// through the same batch and wait as the ordinary day search. The region itself lives in the
// window, and smartRegionOfSearch turns it into JSON at the moment of the request.
void Widget_Playback::OnSmartSearch()
{
    if (anyWindowPlaying()) {
        Msg().warning(LoadStringFromID(823));
        return;
    }
    const bool account = Model_ServiceLocator::zt_nLoginType == 0;
    ztTreeModel* tree = account ? Model_ServiceLocator::getGroupModel() : nullptr;
    // Either way the mode starts with no channel shown.
    for (Widget_Playback_Video* w : m_windows) {
        ztChannelData* channel = w->getChannel();
        if (!channel)
            continue;
        if (tree) {
            const QModelIndex i = tree->indexFromObject(channel);
            if (i.isValid())
                tree->setData(i, 0, 373);
            searchRecFilesByMonth(channel);
        }
        m_pTimeCtrl->ClearWndRecFile(w->getWndIndex());
        w->showVideoCtrlBar(false);
        w->clearChannel();
    }
    if (!account)
        for (QCheckBox* box : qAsConst(m_chBoxes))
            box->setChecked(false);

    m_bSmartSearch = !m_bSmartSearch;
    if (tree)
        tree->m_bSmartSearch = m_bSmartSearch;
    m_pVideos->setCurSmartMode(m_bSmartSearch);

    // Buttons the edition or the login hide stay hidden when the mode ends.
    if (m_bSmartSearch) {
        m_smartHidden.clear();
        QList<QWidget*> buttons{m_pBtnPlayAll, m_pBtnStopAll, m_pBtnFisheye,
                                m_pBtnDownload, m_pBtnClipVideo, m_pBtnFullScreen};
        if (m_nWndLimit > 4)
            buttons << m_pBtnLayoutMenu;
        // isHidden() asks whether the button itself was hidden, so it gives the right answer even
        // while the page is not on screen.
        for (QWidget* b : buttons)
            if (!b->isHidden()) {
                m_smartHidden << b;
                b->hide();
            }
    } else {
        for (QWidget* b : qAsConst(m_smartHidden))
            b->show();
        m_smartHidden.clear();
    }
    m_pBtnPlaySmart->setEnabled(!m_bSmartSearch);
    smarttoolbtn->setVisible(m_bSmartSearch);
    ClearToolbtn->setVisible(m_bSmartSearch);

    Widget_Playback_Video* cur = currentWindow();
    if (!cur && m_nSelPos >= 0 && m_nSelPos < m_windows.size())
        cur = m_windows[m_nSelPos];
    if (m_bSmartSearch) {
        if (cur)
            cur->setSmartSearchEnable(true);
    } else {
        // No window keeps drawing once the mode is over.
        for (Widget_Playback_Video* w : m_windows)
            w->setSmartSearchEnable(false);
    }

    if (m_bSmartSearch) {
        if (m_nCurLayout != 0) {
            // Noted before the switch to layout 0, because leaving the mode goes back to this
            // value.
            m_nSavedLayout = m_nCurLayout;
            SetScreenLayout(0);
        }
    } else {
        SetScreenLayout(m_nSavedLayout);
    }
}

void Widget_Playback::SmartSearchOperation()
{
    QObject* button = sender();
    // Serves two buttons, told apart by the sender; a call from anywhere else ends here.
    if (button != smarttoolbtn && button != ClearToolbtn)
        return;
    Widget_Playback_Video* w = currentWindow();
    if (!w || !w->isCanOperateSmartSearch())
        return;
    if (button == ClearToolbtn) {
        w->updateSmartWndRect(1);
        return;
    }
    ztChannelData* channel = w->getChannel();
    if (!channel)
        return;
    m_nSearchFinished = 0;
    if (w->m_bPlaying)
        w->stop();
    w->showVideoCtrlBar(false);
    m_pTimeCtrl->ClearWndRecFile(w->getWndIndex());
    // Retiring the old batch leaves the new search as its only record, so a single end completes
    // the wait.
    freeSearchRecords();
    // The wait runs an event loop in which the page can be deleted. After it, no member may be
    // touched until self has been checked.
    QPointer<Widget_Playback> self(this);
    if (search(channel, w->getWndIndex(), false)) {
        m_nPageMode = 0;
        StartWaitForDialg();
        if (!self)
            return;
        w->play();
    } else if (reportSearchFailures()) {
        freeSearchRecords();
    }
    if (w->m_bPlaying)
        m_pCalendar->setEnabled(false);
}

void Widget_Playback::updateSmartWidgetSate()
{
    if (Widget_Playback_Video* cur = currentWindow())
        cur->updateSmartWndState();
}

// Gives 18 words, all bits set unless a drawing applies. If one drawn word is nonzero, the drawing
// is sent as it is; an empty drawing sends 4294967295 eighteen times, the same as the whole
// picture. Although const, the call clears the window's drawing when wholePicture is set.
QJsonArray Widget_Playback::smartRegionOfSearch(bool wholePicture) const
{
    std::array<quint32, 18> region;
    region.fill(0xFFFFFFFFu);
    Widget_Playback_Video* cur = currentWindow();
    if (wholePicture) {
        // A new channel or day: the old drawing no longer belongs to it.
        if (cur)
            cur->updateSmartWndRect(1);
    } else if (cur) {
        const std::array<quint32, 18>& drawn = *cur->getSmartRegion();
        bool any = false;
        for (quint32 word : drawn)
            any = any || word != 0;
        if (any)
            region = drawn;
    }
    QJsonArray out;
    for (quint32 word : region)
        out.append(double(word));
    return out;
}
