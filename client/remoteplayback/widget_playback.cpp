/*
 * Builds the record playback page and connects its parts: a side panel that picks channels and a
 * day, a grid of video windows, a control bar and a time control. The login type decides how
 * channels are picked: account login uses a filtered tree, device login one check box per channel.
 * Most actions work on the selected window, which currentWindow() looks up, and the time control
 * keeps its record rows by window index rather than by place in the grid. Selecting a window
 * updates the time control, the tree and the sound. The fisheye player and the tag panel are
 * temporary views that this page opens and closes again.
 */
#include "widget_playback.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "globalarg.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "waitingdialog.h"
#include "dialog_base.h"
#include "widget_playback_controlbar.h"
#include "widget_playback_downloadrecord_cut.h"
#include "widget_playback_downloadrecord_file.h"
#include "widget_playback_option.h"
#include "widget_playback_playcontrol.h"
#include "widget_playback_timectrl.h"
#include "widget_playback_fisheye.h"
#include "taginfomodel.h"
#include "zttagplaybackwidget.h"
#include "widget_playback_video.h"
#include "playbackchanneltree.h"
#include "widget_playback_videos.h"
#include "widget_searchbox.h"
#include "ztappsettings.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztdevparamwrap.h"
#include "ztgroupdata.h"
#include "ztplaybackmodeldelege.h"
#include "zttimescale.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"
#include "ztvideoscreenlayout.h"
#include "ztvideoscreenlayoutmenu.h"
#include "ztvolumewidget.h"

#include <QTableView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// In milliseconds, so 30 seconds. The value goes through ZtTimeScale::ms() before it is given to
// the search timer, so the interval really used is whatever that call returns.
constexpr int kSearchTimeoutMs = 30000;

// Makes one 48 by 48 button of the control bar. A tip of 0 means no tooltip, as for
// m_pBtnClipVideo, and kind is handed on to setBorderImage() unchanged. The name becomes the Qt
// object name, so style sheets and findChild() can reach the button by it.
SSToolButton* makeButton(QWidget* parent, const char* name, int tip, const char* image, int kind = 6)
{
    auto* b = new SSToolButton(parent, false);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(48, 48);
    if (tip > 0)
        b->setToolTip(LoadStringFromID(tip));
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(image), true), 3, 48, kind, 0);
    return b;
}

// Selection bound of a layout: the highest list position whose selection
// survives a change to it.
int selectionBound(int layout, int count)
{
    // The result is an inclusive position. These layouts keep only positions 0 to 3, whatever
    // their count; any other layout keeps all its places, so a count of 9 gives 8.
    // SetScreenLayout() falls back to position 0 when the selection lies above the bound.
    if (layout == 8 || layout == 16 || layout > 18)
        return 3;
    return count - 1;
}
} // namespace

// The order of these calls matters. The window limit sizes the loop in CreateWidget();
// CreateLayout() places windows and so needs them, the time control and the layout manager;
// InitWindows() creates the filter action that CreateConnection() connects. As the signals are
// connected last, nothing the windows emit during the first selection reaches the page.
Widget_Playback::Widget_Playback(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Widget_Playback"));
    m_nWndLimit = GlobalArg::supportPlayBackWnd();
    CreateWidget();
    CreateLayout();
    InitWindows();
    CreateConnection();
}

Widget_Playback::~Widget_Playback()
{
    // No answer may reach the page after it: the record searches (only this
    // page runs them) end with it.
    QList<ztChannelData*> searched = checkedChannels();
    // A channel can be unchecked while its search is still running, so the checked list alone is
    // not enough. The tree is walked too for channels that still hold a day or month search id,
    // and the contains() test keeps a channel from being stopped twice.
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        for (ztChannelData* c : tree->channels())
            if (c && (c->m_recordDayId || c->m_recordMonId) && !searched.contains(c))
                searched << c;
    for (ztChannelData* c : searched)
        if (DeviceIteminfo* d = c ? c->getDevice() : nullptr)
            if (d->facade())
                c->stopRemoteRecordSearch(d->facade(), 2);
    // The panel was given m_pTagModel, which is a child of the page and is destroyed only after
    // this body has ended. Deleting the panel first means it never outlives its model.
    delete m_pTagPanel;
    qDeleteAll(m_searchRecords);
    m_searchRecords.clear();
    qDeleteAll(m_retiredRecords);
    m_retiredRecords.clear();
    // The grid may be a top-level window while full screen.
    setSelectedObject(nullptr);
    // With the selection cleared just before, currentWindow() can no longer return one of the
    // windows deleted here. They go before m_pTimeCtrl because each of them was handed that
    // pointer through setTimeControl().
    qDeleteAll(m_windows);
    m_windows.clear();
    // These objects are created without a parent, and some get one later from a layout or a stack.
    // Deleting them by hand covers both cases, since a QObject removes itself from its parent when
    // it dies. The tree view goes before the proxy it displays.
    delete m_pVideos;
    delete m_pTimeCtrl;
    delete m_pLayoutMenu;
    delete m_pSearchBox;
    delete m_pTreeView;
    delete m_pCalendar;
    delete m_pProxy;
}

// Creates the widgets and the page's own helpers, but leaves the choice between tree and check
// boxes to CreateLayout(). The steps depend on each other: a widget must exist before it is used
// as a parent, and the time control must exist before the windows are given it.
void Widget_Playback::CreateWidget()
{
    const bool devLogin = Model_ServiceLocator::zt_nLoginType == 1;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!devLogin && tree)
        tree->m_bSmartSearch = m_bSmartSearch;

    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 247, 248));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* h = new QHBoxLayout(this);
    h->setObjectName(QStringLiteral("horizontalLayout"));
    h->setSpacing(2);
    h->setContentsMargins(3, 3, 3, 3);

    // Left panel.
    auto* left = new QFrame(this);
    left->setObjectName(QStringLiteral("m_pLayoutLeft"));
    left->setFrameShape(QFrame::StyledPanel);
    left->setFrameShadow(QFrame::Raised);
    left->setMinimumWidth(210);
    m_pLayoutLeft = left;
    auto* lv = new QVBoxLayout(left);
    lv->setObjectName(QStringLiteral("verticalLayout_2"));
    lv->setSpacing(3);
    lv->setContentsMargins(3, 3, 3, 3);
    auto* radios = new QHBoxLayout;
    m_pRadioVideo = new QRadioButton(left);
    m_pRadioVideo->setObjectName(QStringLiteral("m_pRadioVideo"));
    m_pRadioVideo->setChecked(true);
    m_pRadioImage = new QRadioButton(left);
    m_pRadioImage->setObjectName(QStringLiteral("m_pRadioImage"));
    m_pRadioTag = new QRadioButton(left);
    m_pRadioTag->setObjectName(QStringLiteral("m_pRadioTag"));
    radios->addWidget(m_pRadioVideo);
    radios->addWidget(m_pRadioImage);
    radios->addWidget(m_pRadioTag);
    lv->addLayout(radios);

    m_ptreestackedwidget = new QStackedWidget(left);
    m_ptreestackedwidget->setObjectName(QStringLiteral("m_ptreestackedwidget"));
    auto* videoBack = new QWidget(m_ptreestackedwidget);
    videoBack->setObjectName(QStringLiteral("m_pVideoBack"));
    auto* vg = new QGridLayout(videoBack);
    vg->setSpacing(0);
    vg->setContentsMargins(0, 0, 0, 0);
    m_fiterChannel = new QLineEdit(videoBack);
    m_fiterChannel->setObjectName(QStringLiteral("m_fiterChannel"));
    vg->addWidget(m_fiterChannel, 0, 0);
    auto* leftFrame = new QFrame(videoBack);
    leftFrame->setObjectName(QStringLiteral("m_pLeftFrame"));
    leftFrame->setFrameShape(QFrame::StyledPanel);
    leftFrame->setFrameShadow(QFrame::Raised);
    leftFrame->setMinimumSize(20, 50);
    m_pLeftFrame = leftFrame;
    m_pLeftLayout = new QVBoxLayout(leftFrame);
    m_pLeftLayout->setSpacing(0);
    vg->addWidget(leftFrame, 1, 0);
    m_ptreestackedwidget->addWidget(videoBack);
    lv->addWidget(m_ptreestackedwidget, 1);

    auto* searchColumn = new QVBoxLayout;
    searchColumn->setSpacing(10);
    auto* cfgRow = new QHBoxLayout;
    m_pSearchConfigLab = new QLabel(left);
    m_pSearchConfigLab->setObjectName(QStringLiteral("m_pSearchConfigLab"));
    cfgRow->addWidget(m_pSearchConfigLab);
    m_pBtnSearchConfig = new SSToolButton(left, false);
    m_pBtnSearchConfig->setObjectName(QStringLiteral("m_pBtnSearchConfig"));
    cfgRow->addWidget(m_pBtnSearchConfig);
    searchColumn->addLayout(cfgRow);
    m_pBtnSearch = new SSToolButton(left, false);
    m_pBtnSearch->setObjectName(QStringLiteral("m_pBtnSearch"));
    m_pBtnSearch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pBtnSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    searchColumn->addWidget(m_pBtnSearch);
    lv->addLayout(searchColumn);
    h->addWidget(left, 1);

    // Right stack.
    m_pshowstackedwidget = new QStackedWidget(this);
    m_pshowstackedwidget->setObjectName(QStringLiteral("m_pshowstackedwidget"));
    m_pVideoWidget = new QWidget(m_pshowstackedwidget);
    m_pVideoWidget->setObjectName(QStringLiteral("m_pVideoWidget"));
    auto* rg = new QGridLayout(m_pVideoWidget);
    rg->setContentsMargins(0, 0, 0, 0);
    rg->setSpacing(0);
    m_pBtnShow = new SSToolButton(m_pVideoWidget, false);
    m_pBtnShow->setMaximumWidth(10);
    m_pBtnShow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    rg->addWidget(m_pBtnShow, 0, 0);
    m_pLayoutRight = new QVBoxLayout;
    m_pLayoutRight->setSpacing(0);
    m_pVideosStackedWidget = new QStackedWidget(m_pVideoWidget);
    m_pVideosStackedWidget->setObjectName(QStringLiteral("m_pVideosStackedWidget"));
    m_pLayoutRight->addWidget(m_pVideosStackedWidget, 1);

    m_pControlBar = new QFrame(m_pVideoWidget);
    m_pControlBar->setObjectName(QStringLiteral("m_pControlBar"));
    m_pControlBar->setFixedHeight(60);
    m_pControlBar->setFrameShape(QFrame::StyledPanel);
    m_pControlBar->setFrameShadow(QFrame::Raised);
    m_pControlBar->setAutoFillBackground(true);
    auto* cb = new QHBoxLayout(m_pControlBar);
    cb->setObjectName(QStringLiteral("horizontalLayout_2"));
    cb->setSpacing(0);
    cb->setContentsMargins(0, 0, 0, 0);
    QWidget* c = m_pControlBar;
    m_pBtnDownload = makeButton(c, "m_pBtnDownload", 73, "playback/Download");
    m_pBtnPlaySmart = makeButton(c, "m_pBtnPlaySmart", 842, "playback/video-synchronization", 7);
    m_pBtnPlaySmart->setCheckable(true);
    m_pBtnClipVideo = makeButton(c, "m_pBtnClipVideo", 0, "playback/Cut");
    m_pBtnPlay = makeButton(c, "m_pBtnPlay", 193, "playback/Play");
    m_pBtnPlay->setCheckable(true);
    m_pBtnStop = makeButton(c, "m_pBtnStop", 269, "playback/Stop");
    m_pBtnStop->setCheckable(true);
    m_pBtnPlayControl = makeButton(c, "m_pBtnPlayControl", 1056, "playback/faster_nor");
    m_pBtnReverse = makeButton(c, "m_pBtnReverse", 1132, "playback/Backward");
    m_pBtnSlower = makeButton(c, "m_pBtnSlower", 1131, "playback/slower");
    m_pBtnFaster = makeButton(c, "m_pBtnFaster", 1130, "playback/Forward");
    m_pBtnPlaySingle = makeButton(c, "m_pBtnPlaySingle", 1057, "playback/Single");
    m_pBtnSound = makeButton(c, "m_pBtnSound", 256, "playback/Mute");
    m_volWid = new ZtVolumeWidget(c);
    m_volWid->setObjectName(QStringLiteral("m_volWid"));
    m_volWid->hide();
    m_pBtnSmartSearch = makeButton(c, "m_pBtnSmartSearch", 1382, "playback/playsmart");
    m_pBtnPlayAll = makeButton(c, "m_pBtnPlayAll", 1049, "preview/PlayAll");
    m_pBtnStopAll = makeButton(c, "m_pBtnStopAll", 1050, "preview/StopAll");
    m_pBtnStopAll->setCheckable(true);
    m_pBtnFisheye = makeButton(c, "m_pBtnFisheye", 88, "fisheye/Fisheye");
    m_pBtnLayoutMenu = makeButton(c, "m_pBtnLayoutMenu", 119, "playback/layoutMenu");
    m_pBtnFullScreen = makeButton(c, "m_pBtnFullScreen", 99, "playback/Full");
    // A braced list needs one element type, and these pointers have different classes, so each is
    // cast to QWidget*. The order of the list is the order on the bar from left to right.
    for (QWidget* w : {static_cast<QWidget*>(m_pBtnDownload), static_cast<QWidget*>(m_pBtnPlaySmart),
                       static_cast<QWidget*>(m_pBtnClipVideo), static_cast<QWidget*>(m_pBtnPlay),
                       static_cast<QWidget*>(m_pBtnStop), static_cast<QWidget*>(m_pBtnPlayControl),
                       static_cast<QWidget*>(m_pBtnReverse), static_cast<QWidget*>(m_pBtnSlower),
                       static_cast<QWidget*>(m_pBtnFaster), static_cast<QWidget*>(m_pBtnPlaySingle),
                       static_cast<QWidget*>(m_pBtnSound), static_cast<QWidget*>(m_volWid)})
        cb->addWidget(w);
    // The bar has three stretches of equal weight: here, after the next four buttons, and after
    // the full screen button. Spare width is split evenly between them, which keeps the groups
    // apart at any page width.
    cb->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(m_pBtnSmartSearch), static_cast<QWidget*>(m_pBtnPlayAll),
                       static_cast<QWidget*>(m_pBtnStopAll), static_cast<QWidget*>(m_pBtnFisheye)})
        cb->addWidget(w);
    cb->addStretch(1);
    cb->addWidget(m_pBtnLayoutMenu);
    cb->addWidget(m_pBtnFullScreen);
    cb->addStretch(1);
    smarttoolbtn = new QToolButton(c);
    smarttoolbtn->setObjectName(QStringLiteral("smarttoolbtn"));
    smarttoolbtn->setMinimumSize(20, 20);
    smarttoolbtn->setToolTip(LoadStringFromID(1382));
    smarttoolbtn->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("playback/SearchInput"), true)));
    smarttoolbtn->setStyleSheet(QStringLiteral("background: transparent;"));
    smarttoolbtn->setAutoRaise(true);
    smarttoolbtn->hide();
    ClearToolbtn = new SSToolButton(c, false);
    ClearToolbtn->setObjectName(QStringLiteral("ClearToolbtn"));
    ClearToolbtn->setMinimumSize(20, 20);
    ClearToolbtn->setToolTip(LoadStringFromID(1383));
    ClearToolbtn->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/delete"), true), 3, 20, 6, 0);
    ClearToolbtn->hide();
    cb->addWidget(smarttoolbtn);
    cb->addWidget(ClearToolbtn);
    m_pLayoutRight->addWidget(m_pControlBar);
    rg->addLayout(m_pLayoutRight, 0, 1);
    m_pshowstackedwidget->addWidget(m_pVideoWidget);
    // The stretch factors are 1 for the side panel and 4 here, so the video side takes about four
    // fifths of the width unless the panel's minimum of 210 pixels needs more.
    h->addWidget(m_pshowstackedwidget, 4);
    // This has to come after the video pages were added. They hold index 0 in both stacks, and
    // modeSwitch(0) relies on that.
    createModePages();

    // Own widgets.
    m_pVideos = new Widget_Playback_Videos(nullptr);
    m_pTimeCtrl = new Widget_Playback_TimeCtrl(nullptr);
    m_pTimeCtrl->setObjectName(QStringLiteral("Widget_Playback_TimeCtrl"));
    m_layoutCounts = {1, 4, 6, 8, 9, 10, 10, 13, 13, 14, 16};
    // The window index is set once, from the creation order, and is the key for the window's rows
    // in m_pTimeCtrl. The place in m_windows is something else: a drag swaps list entries. After
    // places 0 and 2 are swapped, m_windows[0]->getWndIndex() is 2, so call getWndIndex() instead
    // of using the list position.
    for (int i = 0; i < m_nWndLimit; ++i) {
        auto* w = new Widget_Playback_Video(this, this);
        w->setWndIndex(i);
        w->setTimeControl(m_pTimeCtrl);
        w->hide();
        m_windows << w;
    }
    m_pTreeView = new ZtTreeView(nullptr);
    m_pTreeView->setObjectName(QStringLiteral("m_pRecordTree"));
    m_pTreeView->setFocusPolicy(Qt::NoFocus);
    m_pTreeView->setIconSize(QSize(24, 24));
    m_pTreeView->setChannelDragEnabled(true);
    m_pTreeView->setDeviceDragEnabled(true);
    // Groups toggle once, by the page (Part of the tree double-click rule).
    m_pTreeView->setExpandsOnDoubleClick(false);
    m_pTreeView->setHeaderHidden(true);
    m_pSearchBox = new Widget_SearchBox(nullptr);
    m_pCalendar = new ZtCalendar(QDate::currentDate(), true, true, nullptr);
    m_pCalendar->setObjectName(QStringLiteral("m_pRecordCalendar"));
    m_pLayoutManager = new ZTVideoScreenLayoutManager(this);
    m_pLayoutMenu = Widget_Playback_WindowGrid::makeLayoutPicker(m_nWndLimit, m_pBtnLayoutMenu);
    // The picker pointer is tested before use here, and CreateConnection() and
    // layoutMenuResponse() test it too. With a null picker the layout button is left unconnected.
    if (m_pLayoutMenu)
        connect(m_pLayoutMenu, &ZTVideoScreenLayoutMenu::currentIndexChanged, this, &Widget_Playback::layoutMenuResponse);
    m_pTagModel = new tagInfoModel(this);
    m_pPlayCtrl = new Widget_Playback_PlayControl(this);
    m_pPlayCtrl->hide();
    m_pPageCtrlBar = new Widget_Playback_Controlbar(m_pVideos);
    m_pPageCtrlBar->hideControlbar(true);
    m_pSearchTimer = new QTimer(this);
    m_pSearchTimer->setObjectName(QStringLiteral("searchTimer"));
    m_pSearchTimer->setInterval(int(ZtTimeScale::ms(kSearchTimeoutMs)));
    // One shot per start: searchTimeOut() runs once for each time the timer is started, and must
    // not be expected to repeat.
    m_pSearchTimer->setSingleShot(true);
    m_pSyncTimer = new QTimer(this);
    m_pSyncTimer->setInterval(1000);
    // The embedded form is decided here, before the option panel is built and before
    // CreateLayout() and InitWindows() read the flag. It needs a device login, a device with a
    // parameter wrap and the matching interface type; if any of these is absent the flag becomes
    // false and the pop-up form is used.
    if (devLogin) {
        m_fiterChannel->hide();
        DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
        m_bEmbeddedOption = d && d->m_pParamWrap && d->m_pParamWrap->getDevUIType() == 3;
    }
    if (devLogin && m_bEmbeddedOption)
        m_pOption = new Widget_Playback_Optionl(m_bEmbeddedOption, this);
    else
        m_pOption = new Widget_Playback_Option(this);
    // Both kinds of panel start as a hidden pop-up. CreateLayout() turns the embedded one into an
    // ordinary child widget of the side pane.
    m_pOption->setWindowFlags(Qt::Popup);
    m_pOption->hide();
    m_pBtnShow->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/hide"), true)));
    m_pBtnShow->setObjectName(QStringLiteral("showorhide"));
    m_pBtnShow->setStyleSheet(settings && settings->isAltLookEdition()
                                  ? QStringLiteral("background-color: rgb(135,135,135); border:0px;")
                                  : QStringLiteral("background-color: rgb(166, 191, 205); border:0px;"));
}

// Fills the side panel for the current login type and puts the time control below the control bar.
// Device login gets the calendar, possibly the embedded options, and a scrolling grid of channel
// boxes; account login gets the search box, the tree and the calendar.
void Widget_Playback::CreateLayout()
{
    if (Model_ServiceLocator::zt_nLoginType == 1) {
        m_bDevLoginLayout = true;
        DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
        const int n = d ? d->m_ChannelNum : 0;
        // A box is added for every channel number, even when the channel pointer is null, in which
        // case its label is the number counted from 1. devChStateChange() uses the position in
        // m_chBoxes as the channel number, so skipping an entry would shift all later ones.
        for (int i = 0; i < n; ++i) {
            ztChannelData* ch = d->getDevRemoteChannel(i);
            auto* box = new QCheckBox(ch ? ch->itemName() : QString::number(i + 1), this);
            box->setObjectName(QStringLiteral("channelBox%1").arg(i));
            // clicked is emitted for a user's click but not for setChecked(). This lets
            // devChStateChange() untick a box again without being called a second time.
            connect(box, &QCheckBox::clicked, this, [this, box] { devChStateChange(box); });
            m_chBoxes << box;
        }
        m_pLeftLayout->insertWidget(0, m_pCalendar);
        if (m_bEmbeddedOption) {
            m_pLeftLayout->addSpacing(5);
            // Changing the window flags of a widget hides it in Qt, which is why show() is called
            // again once the panel is in the layout. The panel is inserted at position 1, ahead of
            // the spacing just added, so the order is calendar, options, 5 pixels.
            m_pOption->setWindowFlags(Qt::Widget);
            m_pLeftLayout->insertWidget(1, m_pOption);
            m_pOption->show();
            m_pOption->updateStreamRadio();
            m_pSearchConfigLab->hide();
            m_pBtnSearchConfig->hide();
        }
        auto* grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        // Two boxes to a row, filled from left to right: box 5 lands in row 5 / 2 = 2 and column 5
        // % 2 = 1.
        for (int i = 0; i < m_chBoxes.size(); ++i)
            grid->addWidget(m_chBoxes[i], i / 2, i % 2);
        auto* frame = new QFrame;
        auto* fv = new QVBoxLayout(frame);
        fv->setSpacing(0);
        fv->setContentsMargins(5, 3, 0, 0);
        fv->addLayout(grid);
        fv->addStretch(1);
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("channelBoxArea"));
        scroll->setWidgetResizable(true);
        scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        scroll->setWidget(frame);
        m_pLeftLayout->setContentsMargins(0, 0, 0, 0);
        m_pLeftLayout->addSpacing(10);
        m_pLeftLayout->addWidget(scroll, 1);
        m_pLeftLayout->addStretch(0);
        m_pBtnSlower->hide();
        m_pBtnFaster->hide();
        m_pBtnReverse->hide();
    } else {
        auto* block = new QVBoxLayout;
        block->setContentsMargins(0, 0, 0, 0);
        block->addWidget(m_pSearchBox);
        block->addSpacing(3);
        block->addWidget(m_pTreeView, 1);
        block->addSpacing(3);
        m_pLeftLayout->addLayout(block, 1);
        m_pLeftLayout->addWidget(m_pCalendar);
        m_pOption->setFixedWidth(260);
    }
    // Device login hides the slower, faster and reverse buttons and offers this one instead, which
    // opens the speed bar. Account login has the three buttons and not this one.
    m_pBtnPlayControl->setVisible(m_bDevLoginLayout);
    m_pLayoutRight->addSpacing(10);
    m_pLayoutRight->addWidget(m_pTimeCtrl);
    // The first placement of the windows. SetScreenLayout() returns at once when asked for the
    // layout already in m_nCurLayout, so that member must not start out as 1.
    SetScreenLayout(1);
}

// Sets texts, icons and the starting visibility, attaches the channel tree and ends with the
// picture and tag parts. It runs after CreateLayout(), so what it hides or shows overrides what
// was set there.
void Widget_Playback::InitWindows()
{
    const bool devLogin = Model_ServiceLocator::zt_nLoginType == 1;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!devLogin && tree) {
        tree->resetPlaybackCheckLs();
        tree->resetImagePlaybackCheckLs();
        tree->resetTagPlaybackCheckLs();
    }
    m_pRadioVideo->setText(LoadStringFromID(216));
    m_pSearchConfigLab->setText(LoadStringFromID(820));
    m_pBtnSearch->setText(LoadStringFromID(764));
    // This replaces the object names given in CreateWidget(). From here on both buttons answer to
    // the same name, so style rules for it apply to both and the earlier names no longer find
    // them.
    for (SSToolButton* b : {m_pBtnSearchConfig, m_pBtnSearch}) {
        b->setMinimumHeight(25);
        b->setIconSize(QSize(20, 20));
        b->setObjectName(QStringLiteral("tablebtn"));
    }
    m_pBtnSearchConfig->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("playback/FilterBtn"), true)));
    m_pBtnSearch->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("playback/SearchBtn"), true)));
    m_pSearchBox->hide();
    // The picture and tag radios show in account login (InitImageWindows,
    // InitTagWindows).
    m_pRadioImage->hide();
    m_pRadioTag->hide();
    // The compact panel sits in the side pane: no pop-up button for it.
    m_pSearchConfigLab->setVisible(!m_bEmbeddedOption);
    m_pBtnSearchConfig->setVisible(!m_bEmbeddedOption);
    if (ZTAppSettings* settings = Model_ServiceLocator::getSettings())
        if (settings->isVanticEdition())
            m_pBtnSmartSearch->hide();
    // The device login has no clip.
    if (devLogin)
        m_pBtnClipVideo->hide();
    if (devLogin) {
        m_pRadioImage->hide();
        m_pRadioVideo->hide();
        m_pRadioTag->hide();
        m_pTreeView->hide();
    } else if (tree) {
        // The tree is attached only in account login and only when the model exists. The tree
        // handlers therefore check m_pProxy before they map an index.
        PlaybackChannelTree::attach(m_pTreeView, tree, new ZTPlayBackModelDelege(1, m_pTreeView), m_pProxy);
    }
    // The action is created here because CreateConnection() connects its triggered signal next.
    m_pFilterAction = PlaybackChannelTree::setUpFilterBox(m_fiterChannel, "recordFilterAction");
    m_pVideosStackedWidget->addWidget(m_pVideos);
    m_pVideosStackedWidget->setCurrentWidget(m_pVideos);
    // There are no records yet, so the page starts with its playback buttons off and the volume
    // widget hidden.
    setControlBtnEnable(false);
    InitImageWindows();
    InitTagWindows();
}

// Connects everything once, at the end of construction. Each window gets the same set of
// connections, so a handler that needs to know which window is meant uses the signal's arguments
// or the selection.
void Widget_Playback::CreateConnection()
{
    for (Widget_Playback_Video* w : m_windows) {
        connect(w, &Widget_Playback_Video::mouseDoubleClickSignal, this, &Widget_Playback::mouseDoubleRes);
        connect(w, &Widget_Playback_Video::changeFramPosition, this, &Widget_Playback::changeFramPositionRsp);
        connect(w, &Widget_Playback_Video::searhRequest, this, &Widget_Playback::searchResponseByDrag);
        connect(w, &Widget_Playback_Video::curIndexChanged, this, &Widget_Playback::curIndexChangedRes);
        connect(w, &Widget_Playback_Video::updateVideoSpeed, this, &Widget_Playback::updateSpeed);
        connect(this, &Widget_Playback::updateSyncSpeed, w, &Widget_Playback_Video::setSyncPlaySpeed);
        connect(w, &Widget_Playback_Video::updatePbPlayState, this, &Widget_Playback::allStoppedCheck);
        // One window's report does not stop the others: stopAll() runs only when no window is
        // playing any more.
        connect(w, &Widget_Playback_Video::otherClientPbNow, this, [this] {
            if (!anyWindowPlaying())
                stopAll();
        });
        connect(w, &Widget_Playback_Video::SmartPlaySig, this, &Widget_Playback::emitSmartPlaySig);
        connect(w, &Widget_Playback_Video::AddTagSig, this, [this] { window()->activateWindow(); });
        // The windows use one signal for both directions. True resumes through normalPlayVideo();
        // false sets the speed first and only then pauses.
        connect(w, &Widget_Playback_Video::pauseOrStartPreview, this, [this](bool play) {
            if (play) {
                normalPlayVideo();
            } else {
                setVideoWndSpeed(5);
                pauseVideo(QStringLiteral("pause"));
            }
        });
        connect(w, &Widget_Playback_Video::openDragDev, this,
                [this](ztGroupData* g) { openDragDevResp(g); });
    }
    connect(m_volWid, &ZtVolumeWidget::setVolumeReq, this, &Widget_Playback::setVolumeResp);
    connect(m_volWid, &ZtVolumeWidget::SoundControlReq, this, &Widget_Playback::setSoundResp);
    if (m_pLayoutMenu)
        connect(m_pBtnLayoutMenu, &QAbstractButton::clicked, this, &Widget_Playback::showLayoutMenu);
    connect(m_pBtnPlay, &QAbstractButton::clicked, this, &Widget_Playback::playOrPause);
    connect(m_pBtnStop, &QAbstractButton::clicked, this, &Widget_Playback::stopVideo);
    connect(m_pBtnStopAll, &QAbstractButton::clicked, this, &Widget_Playback::stopAll);
    connect(m_pBtnSearch, &QAbstractButton::clicked, this, &Widget_Playback::searchRecFilesByDay);
    connect(m_pBtnFullScreen, &QAbstractButton::clicked, this, &Widget_Playback::FullScreen);
    connect(m_pBtnSearchConfig, &QAbstractButton::clicked, this, &Widget_Playback::openSearchConfig);
    connect(m_pBtnSound, &QAbstractButton::clicked, this, &Widget_Playback::onBtnSoundClicked);
    // Two slots hang on the same signal, and Qt runs them in the order they were connected. A new
    // date therefore starts the month search before the day search; swapping the two lines would
    // swap the searches.
    connect(m_pCalendar, &ZtCalendar::dateChanged, this, &Widget_Playback::searchCalendarRecFilesByMonth);
    connect(m_pCalendar, &ZtCalendar::dateChanged, this, &Widget_Playback::searchRecFilesByDay);
    connect(m_pTreeView, &QAbstractItemView::doubleClicked, this, &Widget_Playback::onTreeViewDoubleClicked);
    connect(m_pTreeView, &QAbstractItemView::clicked, this, &Widget_Playback::syncCurrentPlaybackVideo);
    connect(m_pTimeCtrl, &Widget_Playback_TimeCtrl::SendChangePos, this, &Widget_Playback::changePlayPos);
    connect(m_pSearchTimer, &QTimer::timeout, this, &Widget_Playback::searchTimeOut);
    // In account login a tick in the tree leads to searchRecFilesByMonth() through this signal. In
    // device login devChStateChange() calls the same method directly, so both ways of picking a
    // channel end in one place.
    if (Model_ServiceLocator::zt_nLoginType == 0)
        if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
            connect(tree, &ztTreeModel::SendCkBoxChangeToPB, this, &Widget_Playback::searchRecFilesByMonth);
            PlaybackChannelTree::keepExpanded(m_pTreeView, tree, &m_pProxy);
        }
    connect(m_pVideos, &Widget_Playback_Videos::openFullscreenRequest, this, [this](bool on) { m_bFullScreen = on; });
    connect(m_pVideos, &Widget_Playback_Videos::exitFullscreen, this, [this] {
        m_bFullScreen = false;
        if (Widget_Playback_Video* cur = currentWindow())
            cur->moveSmartWidget();
        m_pVideosStackedWidget->setCurrentWidget(m_pVideos);
    });
    connect(m_pVideos, &Widget_Playback_Videos::onVideoPlayStateChange, this, &Widget_Playback::calendarLock);
    connect(m_pRadioVideo, &QAbstractButton::clicked, this, [this] { modeSwitch(0); });
    connect(m_pFilterAction, &QAction::triggered, this, &Widget_Playback::FilterOrg);
    // The signal belongs to Widget_Playback_SearchConfig, the type through which both forms of the
    // panel are handled, so one connection serves the embedded panel and the pop-up.
    connect(m_pOption, &Widget_Playback_SearchConfig::SwitchstreamType, this,
            &Widget_Playback::searchCalendarRecFilesByMonth);
    connect(m_pBtnShow, &QAbstractButton::clicked, this, &Widget_Playback::OnBtnShowOrHide);
    connect(m_pBtnPlayControl, &QAbstractButton::clicked, this, &Widget_Playback::showSpeedBar);
    connect(m_pPlayCtrl, &Widget_Playback_PlayControl::updatePlaySpeed, this, &Widget_Playback::setVideoWndSpeed);
    connect(m_pBtnFaster, &QAbstractButton::clicked, this, &Widget_Playback::fasterVideo);
    connect(m_pBtnSlower, &QAbstractButton::clicked, this, &Widget_Playback::slowerVideo);
    connect(m_pBtnPlaySingle, &QAbstractButton::clicked, this, &Widget_Playback::onBtnPlaySingleClicked);
    connect(m_pBtnReverse, &QAbstractButton::clicked, this, &Widget_Playback::reverseVideo);
    connect(m_pBtnPlayAll, &QAbstractButton::clicked, this, &Widget_Playback::playAll);
    connect(m_pBtnPlaySmart, &QAbstractButton::clicked, this, &Widget_Playback::onPlaySmartClicked);
    connect(m_pOption, &Widget_Playback_SearchConfig::changeRemotePlayBackWay, this,
            &Widget_Playback::onPlaySmartClicked);
    connect(m_pSyncTimer, &QTimer::timeout, this, &Widget_Playback::syncClockTick);
    connect(m_pTimeCtrl, &Widget_Playback_TimeCtrl::ResetVideoClipRequest, this,
            &Widget_Playback::resetVideoClipRespone);
    connect(m_pBtnDownload, &QAbstractButton::clicked, this, &Widget_Playback::openDownloadByFile);
    connect(m_pBtnClipVideo, &QAbstractButton::clicked, this, &Widget_Playback::clipVideo);
    connect(m_pBtnFisheye, &QAbstractButton::clicked, this, &Widget_Playback::openFisheyePlayer);
    connect(m_pBtnSmartSearch, &QAbstractButton::clicked, this, &Widget_Playback::OnSmartSearch);
    connect(smarttoolbtn, &QAbstractButton::clicked, this, &Widget_Playback::SmartSearchOperation);
    connect(ClearToolbtn, &QAbstractButton::clicked, this, &Widget_Playback::SmartSearchOperation);
}

// Replaces the video grid with a single fisheye player for the selected window. All windows are
// stopped first and remember their sound state, and restoreFromFisheye() undoes each step. Nothing
// happens if a player is already open or the selected window is missing, not playing or without a
// channel.
void Widget_Playback::openFisheyePlayer()
{
    Widget_Playback_Video* cur = currentWindow();
    if (m_pFisheyePlayer || !cur || !cur->m_bPlaying || !cur->getChannel())
        return;
    const int n = cur->getWndIndex();
    if (m_pTimeCtrl->getAllRecFilesCount(n) <= 0)
        return;
    DeviceIteminfo* d = cur->getChannel()->getDevice();
    if (!d || d->m_FactoryType != VendorType_ZT) {
        Msg().warning(LoadStringFromID(1147));
        return;
    }
    // The sound state is read before the loop, and each window's state is saved before its stop(),
    // because stopping may change m_bSoundOn. Reading it afterwards could lose the state that
    // restorePlay() is meant to bring back.
    const bool sound = cur->m_bSoundOn;
    for (Widget_Playback_Video* w : m_windows) {
        w->m_bSoundOnRestore = w->m_bSoundOn;
        w->stop();
    }
    // Holds the window index, not the list position, and so still finds the right window in
    // restoreFromFisheye(). It goes back to -1 when the player closes.
    m_nFisheyeWindow = n;
    m_pFisheyePlayer = new Widget_Playback_Fisheye(nullptr, 0);
    m_pFisheyePlayer->SetPBChannel(cur->getChannel(), n, sound);
    m_pFisheyePlayer->SetRecordFile(m_pTimeCtrl->getWndRecTime(n));
    m_pFisheyePlayer->setStartRecoedInfo(cur->beginTime(), cur->endTime(), cur->streamType(),
                                         unsigned(cur->recordType()));
    // Read after stop() has run, so the player starts from the resume time the window holds once
    // it is stopped.
    m_pFisheyePlayer->setCurPlayTime(cur->m_resumeTime);
    connect(m_pFisheyePlayer, &Widget_Playback_Fisheye::restoreRequest, this, &Widget_Playback::restoreFromFisheye);
    // Adding the player to the stack gives it a parent, so the page owns it from here on. The grid
    // stays in the stack as well, ready to be made current again.
    m_pVideosStackedWidget->addWidget(m_pFisheyePlayer);
    m_pVideosStackedWidget->setCurrentWidget(m_pFisheyePlayer);
    m_pControlBar->hide();
    m_pTimeCtrl->hide();
}

// Plays the minute around a tag in a dialog. Only one panel may exist at a time, and a row outside
// the model or a tag whose channel is not in the tree ends the call without a message. The dialog
// opens only once the panel reports that it found a recording.
void Widget_Playback::openTagPlayback(int row, DeviceIteminfo* device)
{
    if (m_pTagPanel || row < 0 || row >= m_pTagModel->rowCount())
        return;
    const tagDevInfo_ tag = m_pTagModel->getCurRowInfo(row);
    QList<ztChannelData*> channels;
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->getChsForDev(tag.devId, channels, tag.chNum);
    if (channels.isEmpty())
        return;
    auto* panel = new ZTTagPlayBackWidget(nullptr);
    m_pTagPanel = panel;
    panel->Init(m_pTagModel, device);
    hostTagChanges(panel, device);
    // Queued: the modal frame must not run inside the player's answer.
    connect(panel, &ZTTagPlayBackWidget::sendRecSuccess, this, [this, panel](bool found) {
        // Nothing found: the panel is removed without a dialog. deleteLater() leaves the deletion
        // to the event loop, after this handler has returned.
        if (!found) {
            panel->deleteLater();
            return;
        }
        // Done before exec(), which runs an event loop of its own: queued signals are still
        // delivered while the dialog is open, so a further success should not arrive here and open
        // a second one.
        panel->disConnectSuccessSig();
        panel->setFixedSize(1280, 768);
        Dialog_Base dialog(panel, LoadStringFromID(8100), this, true, 0);
        dialog.setObjectName(QStringLiteral("tagPlaybackDialog"));
        dialog.exec();
    }, Qt::QueuedConnection);
    // The span reaches 30 seconds to each side of the tag. A tag at 14:05:10 gives 14:04:40 to
    // 14:05:40, and one at 00:00:10 begins at 23:59:40 of the day before, since addSecs() carries
    // over the date. The texts must match these formats exactly, or the date or time is invalid.
    const QDateTime at(QDate::fromString(tag.Tag_date, QStringLiteral("MM/dd/yyyy")),
                       QTime::fromString(tag.Tag_time, QStringLiteral("hh:mm:ss")));
    panel->SetSearchCondition(channels.first(), at.addSecs(-30), at.addSecs(30));
    // A search that could not start reports nothing: the panel goes at once.
    if (panel->player()->pendingSearches() == 0)
        delete panel;
}

QWidget* Widget_Playback::optionButton() const
{
    return m_pBtnSearchConfig;
}

ZTTagPlayBackWidget* Widget_Playback::tagPanel() const
{
    return m_pTagPanel;
}

void Widget_Playback::hostTagChanges(ZTTagPlayBackWidget* panel, DeviceIteminfo* device)
{
    // The panel posts its own renames and deletes; the page keeps each
    // request's tag, so that its answer changes the page's row as well.
    connect(panel, &ZTTagPlayBackWidget::sendModify, this, [this, panel](QString name, int index) {
        m_strTagName = name;
        m_nTagIndex = index;
        // The id links the request to its later answer. An id of 0 means that no request is under
        // way, so there is nothing to remember, though the name and index above have already been
        // stored.
        const qint64 id = panel->pendingRequest();
        if (id == 0)
            return;
        // The row is looked up by the tag's own index, because row numbers and tag indexes need
        // not agree. The fields are copied into the pending entry, so it stays usable even if the
        // row changes before the answer comes.
        for (int row = 0; row < m_pTagModel->rowCount(); ++row) {
            const tagDevInfo_ t = m_pTagModel->getCurRowInfo(row);
            if (t.index != index)
                continue;
            PendingTagChange c;
            c.rename = panel->pendingIsRename();
            c.devId = t.devId;
            c.channel = t.channel;
            c.label = t.label_id;
            c.record = t.record_id;
            c.position = t.index;
            c.name = name;
            m_tagRequests.insert(id, c);
            break;
        }
    });
    if (device)
        connectTagDevice(device);
}

void Widget_Playback::restoreFromFisheye()
{
    Widget_Playback_Fisheye* player = m_pFisheyePlayer;
    if (!player)
        return;
    // The member is cleared first. A second restore request then ends at the check above, and
    // openFisheyePlayer() is free to open a new player while the old one still waits for its
    // deletion.
    m_pFisheyePlayer = nullptr;
    const int saved = player->savedPlayTime();
    // Kept in the stack until it goes, so that it never outlives the page.
    m_pVideosStackedWidget->setCurrentWidget(m_pVideos);
    player->hide();
    player->deleteLater();
    m_pControlBar->show();
    m_pTimeCtrl->show();
    // Every window gets restorePlay(), but only the one that was shown as fisheye takes over the
    // player's position. That value is in milliseconds since midnight, so 3661000 becomes
    // 01:01:01; a negative one leaves the window's own resume time alone.
    for (Widget_Playback_Video* w : m_windows) {
        if (w->getWndIndex() == m_nFisheyeWindow && saved >= 0)
            w->m_resumeTime = QTime::fromMSecsSinceStartOfDay(saved);
        w->restorePlay();
    }
    m_nFisheyeWindow = -1;
    Widget_Playback_Video* cur = currentWindow();
    // The buttons depend on whether the selected window has record files, not on whether it is
    // playing yet; setControlBtnEnable() then looks at the playing state itself.
    setControlBtnEnable(cur && m_pTimeCtrl->getAllRecFilesCount(cur->getWndIndex()) > 0);
}

// --- the main window's calls

void Widget_Playback::closeVideos()
{
    // Without a parent the grid is a window of its own, and only then is it closed. Closing it
    // while embedded would hide it inside the page.
    if (!m_pVideos->parent())
        m_pVideos->close();
}

void Widget_Playback::openOrCloseSoundForPageChange(bool stop)
{
    // Synchronous play is stopped through stopVideo(), separate play through stopAll(). The sound
    // button below is switched off whether or not playback was stopped, provided the selected
    // window has a channel.
    if (stop) {
        if (m_bSyncPlay)
            stopVideo();
        else
            stopAll();
    }
    Widget_Playback_Video* cur = currentWindow();
    if (cur && cur->getChannel())
        setSoundButtonOff();
}

void Widget_Playback::windowBaseMoveRes()
{
    // The overlays are windows of their own: they follow the main window.
    if (m_bSmartSearch)
        for (Widget_Playback_Video* w : m_windows)
            w->moveSmartWidget();
}

// Stops playback and closes every window, keeping the record rows in the time control unless
// clearRows is set. Each call is also appended to m_stopCalls.
void Widget_Playback::stopAllPlayBack(bool clearRows)
{
    m_stopCalls.append(clearRows);
    stopAll();
    // If a synchronous session still exists after stopAll(), it is ended here: the windows still
    // playing are stopped first, then the session ends, the calendar is unlocked and the play
    // button goes back to its stopped look.
    if (m_bSyncPlay && m_pSyncSession) {
        for (Widget_Playback_Video* w : m_windows)
            if (w->m_bPlaying)
                w->stop();
        endSyncSession();
        calendarLock(false);
        setPlayOrPauseState(false, 0);
    }
    for (Widget_Playback_Video* w : m_windows) {
        w->closeWnd();
        if (clearRows)
            m_pTimeCtrl->ClearWndRecFile(w->getWndIndex());
    }
}

// --- page behaviour

Widget_Playback_Video* Widget_Playback::currentWindow() const
{
    // The cast gives null both when nothing is selected and when the selected object is not a
    // playback window. Callers must check the result.
    return qobject_cast<Widget_Playback_Video*>(selectedObject());
}

bool Widget_Playback::anyWindowPlaying() const
{
    for (Widget_Playback_Video* w : m_windows)
        if (w->m_bPlaying)
            return true;
    return false;
}

// Works in two passes. The first gives all the buttons one common state; the second corrects
// single buttons from the selected window, its playing state and the user's download right. With
// enable true, no synchronous play and a stopped window, play and stop are on, download and clip
// depend on the right, and the rest are off.
void Widget_Playback::setControlBtnEnable(bool enable)
{
    const bool e = enable && !m_bSyncPlay;
    for (QWidget* w : {static_cast<QWidget*>(m_pBtnPlay), static_cast<QWidget*>(m_pBtnStop),
                       static_cast<QWidget*>(m_pBtnSound), static_cast<QWidget*>(m_pBtnDownload),
                       static_cast<QWidget*>(m_pBtnClipVideo), static_cast<QWidget*>(m_pBtnFisheye),
                       static_cast<QWidget*>(m_pBtnPlaySingle), static_cast<QWidget*>(m_pBtnPlayControl),
                       static_cast<QWidget*>(m_pBtnReverse), static_cast<QWidget*>(m_pBtnFaster),
                       static_cast<QWidget*>(m_pBtnSlower)})
        w->setEnabled(e);
    if (!e)
        m_volWid->hide();
    if (enable) {
        m_pBtnPlay->setEnabled(true);
        m_pBtnStop->setEnabled(true);
        bool playing = false;
        if (Widget_Playback_Video* cur = currentWindow()) {
            ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
            // A window without a channel, a missing rights object and a refused right all come out
            // as false, so download and clip stay off.
            const bool down = cur->getChannel() && rights && rights->isPermissionChannelDownRecord(cur->getChannel());
            m_pBtnDownload->setEnabled(down);
            m_pBtnClipVideo->setEnabled(down);
            playing = cur->m_bPlaying;
        } else {
            m_pBtnDownload->setEnabled(false);
            m_pBtnClipVideo->setEnabled(false);
        }
        if (!m_bSyncPlay) {
            m_pBtnFisheye->setEnabled(playing);
            m_pBtnPlaySingle->setEnabled(playing);
            m_pBtnReverse->setEnabled(playing);
        }
        // Speed and sound follow the selected window even in synchronous play, where the first
        // pass had switched them off.
        for (QWidget* w : {static_cast<QWidget*>(m_pBtnPlayControl), static_cast<QWidget*>(m_pBtnFaster),
                           static_cast<QWidget*>(m_pBtnSlower), static_cast<QWidget*>(m_pBtnSound)})
            w->setEnabled(playing);
        if (!playing)
            m_volWid->hide();
    } else if (m_bSyncPlay || m_bSmartSearch) {
        // Even when the page is to be disabled, running windows must remain stoppable. In
        // synchronous play or smart search, play and stop therefore stay on as long as any window
        // is playing.
        const bool any = anyWindowPlaying();
        m_pBtnPlay->setEnabled(any);
        m_pBtnStop->setEnabled(any);
        if (m_bSmartSearch)
            for (QWidget* w : {static_cast<QWidget*>(m_pBtnPlaySingle), static_cast<QWidget*>(m_pBtnSound),
                               static_cast<QWidget*>(m_pBtnReverse), static_cast<QWidget*>(m_pBtnFaster),
                               static_cast<QWidget*>(m_pBtnSlower)})
                w->setEnabled(any);
    }
}

void Widget_Playback::modeSwitch(int mode)
{
    m_nPageMode = mode;
    m_pSearchConfigLab->setVisible(mode != 2 && !m_bEmbeddedOption);
    m_pBtnSearchConfig->setVisible(mode != 2 && !m_bEmbeddedOption);
    // qMin() limits the mode to the last existing page: with two pages, mode 2 gives index 1.
    // Without the limit, an index beyond the last page would leave the stack on its old page.
    m_ptreestackedwidget->setCurrentIndex(qMin(mode, m_ptreestackedwidget->count() - 1));
    m_pshowstackedwidget->setCurrentIndex(qMin(mode, m_pshowstackedwidget->count() - 1));
}

void Widget_Playback::OnBtnShowOrHide()
{
    // isHidden() tells whether the panel itself was hidden. isVisible() would also be false while
    // the page is not on screen, and the button would then take the wrong branch.
    if (m_pLayoutLeft->isHidden()) {
        m_pLayoutLeft->show();
        m_pBtnShow->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/hide"), true)));
    } else {
        m_pLayoutLeft->hide();
        m_pBtnShow->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/show"), true)));
    }
}

void Widget_Playback::openSearchConfig()
{
    const bool wasShown = !m_pOption->isHidden();
    const QPoint x = mapToGlobal(m_pshowstackedwidget->pos());
    const QPoint y = m_pLeftFrame->mapToGlobal(m_pBtnSearchConfig->pos());
    PlaybackOptionForm::togglePanel(m_pOption, QPoint(x.x(), y.y() + m_pBtnSearchConfig->height()), wasShown,
                                    [this] { m_pOption->updateStreamRadio(); });
    m_bOptionShown = !m_bOptionShown;
}

void Widget_Playback::FilterOrg()
{
    // FixedString makes the filter text literal: a dot matches only a dot, and brackets need no
    // escaping.
    PlaybackChannelTree::filter(m_pTreeView, m_pProxy, m_fiterChannel->text(), QRegExp::FixedString);
}

void Widget_Playback::onTreeViewDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid() || !m_pProxy)
        return;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree)
        return;
    // The view works with proxy indexes and the tree model with its own, so the index is mapped
    // before the model is asked. setExpanded() below takes the original index, because that is the
    // one the view knows.
    const QModelIndex source = m_pProxy->mapToSource(index);
    const int kind = tree->objectTypeFromIndex(source);
    if (kind == 3 || kind == 8 || !tree->objectPointFromIndex(source))
        return;
    m_pTreeView->setExpanded(index, !m_pTreeView->isExpanded(index));
}

void Widget_Playback::syncPlayBackGroupTree(Widget_Playback_Video* window)
{
    if (window)
        PlaybackChannelTree::showChannel(m_pTreeView, m_pProxy, window->getChannel());
}

// A click on a channel selects the window that shows it. The first match wins, and a click on any
// other kind of node, or on a channel shown nowhere, leaves the selection as it is.
void Widget_Playback::syncCurrentPlaybackVideo(const QModelIndex& index)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !m_pProxy)
        return;
    const QModelIndex source = m_pProxy->mapToSource(index);
    if (tree->objectTypeFromIndex(source) != 3)
        return;
    ztItemData* node = tree->objectPointFromIndex(source);
    for (Widget_Playback_Video* w : m_windows)
        if (w->getChannel() && static_cast<ztItemData*>(w->getChannel()) == node) {
            w->setSelected(true);
            return;
        }
}

// Checks the limits before a channel is taken over. The count includes the box just clicked: with
// a limit of 4, the fifth tick is undone with a message and starts no search. Smart search allows
// a single channel.
void Widget_Playback::devChStateChange(QCheckBox* box)
{
    int count = 0;
    for (QCheckBox* b : m_chBoxes) {
        if (!b->isChecked())
            continue;
        ++count;
        if (count > 1 && m_bSmartSearch) {
            box->setChecked(false);
            Msg().warning(LoadStringFromID(1381));
            return;
        }
        if (count > m_nWndLimit) {
            box->setChecked(false);
            Msg().warning(LoadStringFromID(285));
            return;
        }
    }
    DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
    ztChannelData* channel = d ? d->getDevRemoteChannel(m_chBoxes.indexOf(box)) : nullptr;
    if (!channel)
        return;
    // Reached only when the limits hold, so a refused tick never changes the channel. Clearing a
    // box also comes through here and starts the month search too.
    channel->m_nPlaybackCheck = box->isChecked() ? 2 : 0;
    searchRecFilesByMonth(channel);
}

void Widget_Playback::keyPressEvent(QKeyEvent* event)
{
    // An ignored key event travels on to the parent widget, so the window around the page can
    // handle it.
    event->ignore();
}

void Widget_Playback::mousePressEvent(QMouseEvent* event)
{
    // Covers presses on the page's own surface. Presses that a child widget takes are handled by
    // closeSpeedBarOnPress().
    if (!m_pPlayCtrl->isHidden())
        m_pPlayCtrl->hide();
    QFrame::mousePressEvent(event);
}

void Widget_Playback::closeSpeedBarOnPress(QObject* watched)
{
    // Children that take the press (windows, trees, buttons) never pass it
    // up to the page, so the page watches presses on its whole tree.
    if (!m_pPlayCtrl || m_pPlayCtrl->isHidden()) {
        // The filter sits on the whole application and sees every event, so it is taken off as
        // soon as the bar is gone.
        qApp->removeEventFilter(this);
        return;
    }
    // An application filter also sees objects that are not widgets. The static_cast below is valid
    // only after this test.
    if (!watched->isWidgetType())
        return;
    auto* w = static_cast<QWidget*>(watched);
    // isAncestorOf() is false for the widget itself, hence the separate test for the page. It also
    // stops at window borders, so a press in a separate window does not close the bar.
    if (w != this && !isAncestorOf(w))
        return;
    // The speed button toggles the bar itself.
    if (w == m_pBtnPlayControl || m_pBtnPlayControl->isAncestorOf(w))
        return;
    m_pPlayCtrl->hide();
}

void Widget_Playback::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    applyTagColumnWidths();
}

// Gives the first five columns fixed widths and shares the rest of the table among the others. It
// runs at each resize of the page and does nothing while the table is missing or shows another
// model.
void Widget_Playback::applyTagColumnWidths()
{
    if (!m_pTagModel || !m_pTagTable || m_pTagTable->model() != m_pTagModel)
        return;
    QHeaderView* header = m_pTagTable->horizontalHeader();
    static const int kFixed[5] = {30, 200, 100, 150, 150};
    const int columns = m_pTagModel->columnCount();
    // The style may hold a section wider than asked (its minimum section
    // size): the further columns share what the fixed ones really take.
    int taken = 0;
    for (int c = 0; c < columns && c < 5; ++c) {
        header->resizeSection(c, kFixed[c]);
        taken += header->sectionSize(c);
    }
    if (columns <= 5)
        return;
    // The rest is divided by one more than the number of further columns, which leaves one share
    // free. With 8 columns, a width of 1030 and the fixed ones taking 630, each of the three gets
    // 400 / 4 = 100. The minimum keeps the result usable when the table is narrower than its fixed
    // columns.
    const int rest = qMax(header->minimumSectionSize(), (m_pTagTable->width() - taken) / (columns - 4));
    for (int c = 5; c < columns; ++c)
        header->resizeSection(c, rest);
}

// --- layouts

void Widget_Playback::placeLayout(int layout, int startPos)
{
    // A list of Widget_Playback_Video pointers does not convert to a list of QWidget pointers, so
    // a new list is built from the range. It follows the current order of m_windows, which is how
    // a drag takes effect on screen.
    m_pVideos->placeWindows(QList<QWidget*>(m_windows.begin(), m_windows.end()), m_pLayoutManager->getLayout(layout),
                            startPos, 0, this);
}

// Switches the grid to a layout and keeps the selection where the new layout allows it. Layout 0
// starts at the selected window instead of the first.
void Widget_Playback::SetScreenLayout(int layout)
{
    // Asking for the current layout again does nothing, except for layout 0: it depends on the
    // selection, which may have changed, so it is placed anew each time.
    if (layout != 0 && layout == m_nCurLayout)
        return;
    m_pTimeCtrl->setSearchChlNum(layout == 1 ? 4 : 1);
    const int selPos = currentWindow() ? m_windows.indexOf(currentWindow()) : -1;
    int start = 0;
    if (layout == 0)
        start = selPos >= 0 && selPos < m_nWndLimit ? selPos : 0;
    placeLayout(layout, start);
    ZTVideoScreenLayout* l = m_pLayoutManager->getLayout(layout);
    const int count = l ? l->count() : 1;
    // For other layouts the old position survives only up to selectionBound(). With position 5
    // selected and a change to an ordinary layout of 4 places, the bound is 3 and the selection
    // goes to position 0.
    if (layout == 0)
        m_nSelPos = start;
    else
        m_nSelPos = selPos >= 0 && selPos < m_nWndLimit && selPos <= selectionBound(layout, count) ? selPos : 0;
    if (m_nSelPos >= 0 && m_nSelPos < m_windows.size())
        m_windows[m_nSelPos]->setSelected(true);
    // Set last, so code that setSelected() triggers still sees the previous layout number.
    m_nCurLayout = layout;
}

void Widget_Playback::layoutMenuResponse(int layout)
{
    SetScreenLayout(layout);
    if (m_pLayoutMenu && !m_pLayoutMenu->isHidden())
        m_pLayoutMenu->hide();
}

void Widget_Playback::showLayoutMenu()
{
    Widget_Playback_WindowGrid::showLayoutPicker(m_pLayoutMenu, m_pBtnLayoutMenu);
}

void Widget_Playback::mouseDoubleRes()
{
    // A double click changes to layout 0 and the next one goes back: from layout 6 it saves 6 and
    // shows 0, then returns to 6. A saved value of 0 falls back to layout 1.
    if (m_nCurLayout != 0) {
        m_nSavedLayout = m_nCurLayout;
        SetScreenLayout(0);
    } else {
        SetScreenLayout(m_nSavedLayout ? m_nSavedLayout : 1);
    }
}

void Widget_Playback::changeFramPositionRsp(Widget_Playback_Video* dragged, Widget_Playback_Video* target)
{
    const int pt = m_windows.indexOf(target);
    const int pd = m_windows.indexOf(dragged);
    if (pt < 0 || pd < 0)
        return;
    // Only the list entries change places; the window indexes stay, so each window keeps its rows
    // in the time control. In layout 0 the new order takes effect at the next layout change.
    m_windows.swapItemsAt(pt, pd);
    if (m_nCurLayout == 0)
        return;
    // After the swap the target's old position holds the dragged window, so that is the one placed
    // there and selected.
    setDragVideoLayout(pt);
}

void Widget_Playback::setDragVideoLayout(int position)
{
    placeLayout(m_nCurLayout, 0);
    // A position outside the window limit falls back to 0, which requires at least one window in
    // the list.
    const int pos = position >= 0 && position < m_nWndLimit ? position : 0;
    m_windows[pos]->setSelected(true);
}

void Widget_Playback::FullScreen()
{
    m_bFullScreen = true;
    m_pVideos->doFullscreen();
}

// Brings the rest of the page in line with a newly selected window: time control, grid, tree and
// sound. With no window selected it only writes a log line.
void Widget_Playback::curIndexChangedRes(int wndIndex)
{
    Widget_Playback_Video* cur = currentWindow();
    if (!cur) {
        qCDebug(ztDebugLog) << "stop";
        return;
    }
    m_pTimeCtrl->setCurSelWnd(wndIndex);
    m_pVideos->setCurSelWnd(cur);
    syncPlayBackGroupTree(cur);
    m_pTimeCtrl->update();
    if (m_volWid->shownMark())
        m_volWid->show();
    // Sound follows the selection. If the volume widget is switched on, the newly selected window
    // is opened for sound and then given the volume currently set, instead of keeping its own.
    if (m_volWid->isOn()) {
        cur->openSound();
        cur->setVolume(m_volWid->volume());
    }
}

