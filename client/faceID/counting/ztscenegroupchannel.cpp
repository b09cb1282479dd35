/*
 * Shows a device's counting channels and groups: video grids or a map on the left, a panel of
 * figures over an hourly table on the right. Replies and pushes are read into channel records and
 * group objects; from these the grids get pointers to records and the panel the values of one
 * channel or group. The hourly table is rebuilt from two maps of its own, filled by the statistics
 * reply. The page in view decides between channels and groups, so the page is switched before
 * anything is refreshed. Clearing only emits a request.
 */
#include "ztscenegroupchannel.h"
#include "ztjsonnumber.h"

#include "deviceiteminfo.h"
#include "faceoperateobj.h"
#include "httpobj.h"
#include "resfun.h"
#include "cxmllanguage.h"
#include "ztxpcombobox.h"
#include "ztclock.h"
#include "ztaiconfirm.h"
#include "ztdebuglog.h"
#include "ztscenereplies.h"
#include "ztstatisticsperiod.h"
#include "model_servicelocator.h"
#include "sstoolbutton.h"
#include "ztappsettings.h"
#include "ztaiscenescreen.h"
#include "ztsceneadvertising.h"
#include "ztscenegroupemap.h"
#include "ztvideoscreenlayoutmenu.h"
#include "ztchanneldata.h"
#include "ztscenepreview.h"
#include "zttreemodel.h"
#include "ztvideoscreenlayout.h"

#include <QLineEdit>

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHash>
#include <QJsonArray>
#include <QTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Ids of texts for LoadStringFromID. The two prefixes are followed by a number counted from 1, so
// the channel with id 0 is captioned with the prefix and 1.
constexpr int kTextChannelPrefix = 1573;
constexpr int kTextGroupPrefix = 1648;
constexpr int kTextClearOne = 10300;
constexpr int kTextClearAll = 10301;
constexpr int kTextFullScreen = 10302;
// The hours of the longest day.
constexpr int kMaxDayHours = 25;

QLabel* centred(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// True for an empty reply, for one whose data is no object and for a result of "failed". A reply
// with a data object but no result passes.
bool failedReply(const QJsonObject& reply)
{
    return reply.isEmpty() || !reply.value(QStringLiteral("data")).isObject() ||
           reply.value(QStringLiteral("result")).toString() == QLatin1String("failed");
}

} // namespace

// The table is filled last because tableViewInit needs the view and the page stack that buildForm
// creates. No hours are known yet, so it shows headings only.
ztSceneGroupChannel::ztSceneGroupChannel(QWidget* parent) : QWidget(parent)
{
    buildForm();
    tableViewInit();
}

ztSceneGroupChannel::~ztSceneGroupChannel()
{
    // A panel or board shown full screen is a window of its own: take it along.
    for (QWidget* w : {static_cast<QWidget*>(m_pWidDisplay), static_cast<QWidget*>(m_pWidAdvertising)})
        if (m_bFullScreen && w && !w->parent())
            delete w;
    // The map can be a window of its own independently of m_bFullScreen, which covers only the
    // panel and the board.
    if (m_GroupEMap && m_GroupEMap->isFullScreenMap() && !m_GroupEMap->parent())
        delete m_GroupEMap;
    // Created without a parent, so no other widget deletes it along with the page.
    delete m_pLayoutMenu;
}

bool ztSceneGroupChannel::isMapMode() const
{
    return m_pBtnMap->isChecked();
}

// The controls that act on a grid's tiles or on the counts. setMapMode and setCurScreen hide and
// show them together, so a new tool bar control that means nothing over the map belongs in this
// list.
QList<QWidget*> ztSceneGroupChannel::operatingControls() const
{
    return {m_pBtnPrve, m_pBtnNext, m_pBtnLayout, m_pEditPage, m_pLabPage, m_pBtnClearAll, m_pBtnClearOne, m_pBtnShowInfo};
}

void ztSceneGroupChannel::setImageMaplist(const QMap<QString, QByteArray>& pictures)
{
    m_pWidAdvertising->setImageMap(pictures);
}

// Places the picker above its button and one button width to the left, in screen coordinates
// because the picker has no parent. With the button at 500, 700 and 48 wide it opens at 452, 620.
// The height has to be set to 80 before the move, which subtracts it.
void ztSceneGroupChannel::showLayoutMenu()
{
    if (Model_ServiceLocator::zt_nLoginType == 0)
        m_pLayoutMenu->setLayoutNums(128);
    m_pLayoutMenu->setFixedSize(m_pLayoutMenu->width(), 80);
    const QPoint at = m_pBtnLayout->mapToGlobal(QPoint(0, 0));
    m_pLayoutMenu->move(at.x() - m_pBtnLayout->width(), at.y() - m_pLayoutMenu->height());
    m_pLayoutMenu->show();
}

// Applies to the grid in view only; the other keeps its own layout. Without a manager or a layout
// for the index nothing changes.
void ztSceneGroupChannel::switchScreenLayout(int index)
{
    ZTVideoScreenLayoutManager* layouts = ZTVideoScreenLayoutManager::instance();
    ZTVideoScreenLayout* layout = layouts ? layouts->getLayout(index) : nullptr;
    if (layout)
        shownGrid()->setLayout(*layout);
}

// Both grids are told, not only the one in view, so the setting still holds after the page is
// switched.
void ztSceneGroupChannel::onShowInfoClicked()
{
    m_bShowInfo = !m_bShowInfo;
    m_pBtnShowInfo->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("faceID/attendance_showInfo"), true),
                                   m_bShowInfo ? 3 : 4, 48, 0, 0);
    m_ChannelScreen->setHideInfo(!m_bShowInfo);
    m_GroupScreen->setHideInfo(!m_bShowInfo);
}

// Both buttons are checkable on their own, so a click on the mode already active would uncheck it;
// setting the pair here keeps exactly one checked. setChecked does not emit clicked, so this
// method does not start itself again. The buttons come first because holdGroupStreams and
// setDisplaybar read the map button.
void ztSceneGroupChannel::setMapMode(bool map)
{
    m_pBtnLive->setChecked(!map);
    m_pBtnMap->setChecked(map);
    stackedWidget->setCurrentIndex(map ? 1 : 0);
    for (QWidget* w : operatingControls())
        w->setVisible(!map);
    if (map) {
        m_GroupScreen->setdisplaybar(false);
        holdGroupStreams();
    } else {
        setDisplaybar(true);
    }
    // Last, once the page is in its new state: the fetch runs an event loop, in which other slots
    // can be called.
    if (map && m_pCurDevice)
        getCCGroupEmap();
}

// The screens with their tool bar on the left, the counts over their table on
// the right; then their looks and wiring.
void ztSceneGroupChannel::buildForm()
{
    setWindowTitle(QStringLiteral("Form"));
    resize(809, 605);
    auto* outer = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(createScreenPages(), 1);
    left->addLayout(createScreenToolBar());
    outer->addLayout(left, 0, 0);
    outer->addWidget(createCountPanel(), 0, 1);
    outer->setColumnStretch(0, 2);
    outer->setColumnStretch(1, 1);
    // Both need the finished widgets: the looks read the figures' texts through setZoom, and the
    // wiring connects controls of both halves.
    setFormLooks();
    connectForm();
}

// Page 0: one channel's grid; page 1: the group's, live or on its map, under the group and mode row.
QStackedWidget* ztSceneGroupChannel::createScreenPages()
{
    stackedWidget_2 = new QStackedWidget(this);
    stackedWidget_2->setObjectName(QStringLiteral("stackedWidget_2"));
    auto* page5 = new QWidget(stackedWidget_2);
    page5->setObjectName(QStringLiteral("page_5"));
    auto* page6 = new QWidget(stackedWidget_2);
    page6->setObjectName(QStringLiteral("page_6"));
    QHBoxLayout* head = createGroupModeRow(page6);
    stackedWidget = new QStackedWidget(page6);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setMinimumHeight(100);
    m_GroupScreen = new ztAISceneScreen(stackedWidget);
    m_GroupScreen->setObjectName(QStringLiteral("m_GroupScreen"));
    // Held from the start, as the channel page is the first in view; holdGroupStreams lifts it
    // when the live tiles can be seen.
    m_GroupScreen->setHold(true);
    m_GroupEMap = new ztSceneGroupEmap(stackedWidget);
    m_GroupEMap->setObjectName(QStringLiteral("m_GroupEMap"));
    // The order gives the indexes setMapMode uses: 0 the live grid, 1 the map.
    stackedWidget->addWidget(m_GroupScreen);
    stackedWidget->addWidget(m_GroupEMap);
    auto* g6 = new QGridLayout(page6);
    g6->setSpacing(0);
    g6->setContentsMargins(0, 0, 0, 0);
    auto* v6 = new QVBoxLayout;
    v6->setContentsMargins(0, 0, 0, 0);
    v6->addLayout(head);
    v6->addWidget(stackedWidget, 1);
    g6->addLayout(v6, 0, 0);
    m_ChannelScreen = new ztAISceneScreen(page5);
    m_ChannelScreen->setObjectName(QStringLiteral("m_ChannelScreen"));
    auto* g5 = new QGridLayout(page5);
    g5->setSpacing(0);
    g5->setContentsMargins(0, 0, 0, 0);
    g5->addWidget(m_ChannelScreen);
    // curScreen returns these indexes, and methods across the class test 0 for the channel page
    // and 1 for the group page, so the order must stay.
    stackedWidget_2->addWidget(page5);
    stackedWidget_2->addWidget(page6);
    return stackedWidget_2;
}

// The group picked and the live or map mode.
QHBoxLayout* ztSceneGroupChannel::createGroupModeRow(QWidget* page6)
{
    auto* head = new QHBoxLayout;
    head->setSpacing(7);
    m_pLabGroup = new QLabel(LoadStringFromID(1034), page6);
    m_pLabGroup->setObjectName(QStringLiteral("m_pLabGroup"));
    m_pComGroup = new ZTXPComboBox(page6);
    m_pComGroup->setObjectName(QStringLiteral("m_pComGroup"));
    m_pLabMode = new QLabel(LoadStringFromID(1332), page6);
    m_pLabMode->setObjectName(QStringLiteral("m_pLabMode"));
    auto modeButton = [page6](int text) {
        auto* b = new QToolButton(page6);
        // The application style sheet styles both by this name.
        b->setObjectName(QStringLiteral("streamBtn"));
        b->setCheckable(true);
        b->setMinimumSize(93, 23);
        b->setText(LoadStringFromID(text));
        return b;
    };
    m_pBtnLive = modeButton(1651);
    m_pBtnMap = modeButton(1652);
    // Agrees with the stack of grid and map, whose first page is the live grid.
    m_pBtnLive->setChecked(true);
    head->addWidget(m_pLabGroup);
    head->addWidget(m_pComGroup);
    head->addStretch();
    head->addWidget(m_pLabMode);
    head->addWidget(m_pBtnLive);
    head->addWidget(m_pBtnMap);
    head->addStretch();
    return head;
}

// Layout, the grid's pages, the counts' panel and the two clearing buttons.
QHBoxLayout* ztSceneGroupChannel::createScreenToolBar()
{
    // Makes one picture button of the tool bar. A tip of 0 means no tool tip, as for the show-info
    // button.
    auto strip = [this](const char* name, const char* picture, int firstSlice, int tip) {
        auto* b = new SSToolButton(this, false);
        b->setObjectName(QLatin1String(name));
        b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(picture), true), 3, 48, firstSlice, 0);
        if (tip)
            b->setToolTip(LoadStringFromID(tip));
        return b;
    };
    auto* ops = new QHBoxLayout;
    m_pBtnLayout = strip("m_pBtnLayout", "preview/Clip", 6, 1054);
    m_pBtnLayout->setMinimumSize(48, 48);
    m_pBtnPrve = strip("m_pBtnPrve", "preview/action_back", 6, 1052);
    m_pBtnPrve->setFixedSize(48, 48);
    m_pBtnPrve->setIconSize(QSize(48, 48));
    m_pEditPage = new QLineEdit(this);
    m_pEditPage->setObjectName(QStringLiteral("m_pEditPage"));
    m_pEditPage->setMaxLength(3);
    m_pEditPage->setMinimumHeight(32);
    m_pEditPage->setMaximumWidth(48);
    m_pEditPage->setSizePolicy(m_pEditPage->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // Display only: the number is written when the grid in view reports its page, and typing would
    // not turn the page.
    m_pEditPage->setReadOnly(true);
    m_pLabPage = new QLabel(this);
    m_pLabPage->setObjectName(QStringLiteral("m_pLabPage"));
    m_pBtnNext = strip("m_pBtnNext", "preview/action_forward", 6, 1053);
    m_pBtnNext->setFixedSize(48, 48);
    m_pBtnNext->setIconSize(QSize(48, 48));
    m_pBtnShowInfo = strip("m_pBtnShowInfo", "faceID/attendance_showInfo", 0, 0);
    m_pBtnShowInfo->setFixedSize(48, 48);
    // Icons only: the tips say what the two clearing buttons clear.
    m_pBtnClearOne = strip("m_pBtnClearOne", "faceID/attendance_clearOne", 6, kTextClearOne);
    m_pBtnClearOne->setMinimumSize(48, 48);
    m_pBtnClearAll = strip("m_pBtnClearAll", "faceID/attendance_clearAll", 6, kTextClearAll);
    m_pBtnClearAll->setMinimumSize(48, 48);
    ops->addWidget(m_pBtnLayout);
    auto* pages = new QHBoxLayout;
    pages->addWidget(m_pBtnPrve);
    pages->addWidget(m_pEditPage);
    pages->addWidget(m_pLabPage);
    pages->addWidget(m_pBtnNext);
    ops->addLayout(pages);
    ops->addWidget(m_pBtnShowInfo);
    ops->addStretch();
    ops->addWidget(m_pBtnClearOne);
    ops->addWidget(m_pBtnClearAll);
    return ops;
}

// The counts (or the full-screen advertising) over the table of counts.
QWidget* ztSceneGroupChannel::createCountPanel()
{
    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("widget_2"));
    // Its third of the page whatever it shows: the state's text and the
    // figures change with every count, and the grid or the map beside them
    // (a hotspot being dragged) must not move with them.
    right->setSizePolicy(QSizePolicy::Ignored, right->sizePolicy().verticalPolicy());
    // Room for the icon beside the state's text and for the three figures
    // when the page is made narrow.
    right->setMinimumWidth(280);
    auto* rv = new QVBoxLayout(right);
    rv->setSpacing(9);
    stackedWidget_3 = new QStackedWidget(right);
    stackedWidget_3->setObjectName(QStringLiteral("stackedWidget_3"));
    // Page 0 is the count panel, page 1 the board. onClickedAdvertising puts each back at the same
    // index after full screen.
    stackedWidget_3->addWidget(createCountDisplay());
    m_pWidAdvertising = new ztSceneAdvertising(stackedWidget_3);
    m_pWidAdvertising->setObjectName(QStringLiteral("m_pWidAdvertising"));
    stackedWidget_3->addWidget(m_pWidAdvertising);
    rv->addWidget(stackedWidget_3, 5);
    m_DatatableView = new QTableView(right);
    m_DatatableView->setObjectName(QStringLiteral("m_DatatableView"));
    m_DatatableView->setMaximumWidth(1560);
    rv->addWidget(m_DatatableView, 6);
    return right;
}

// The channel's caption and full-screen button over the places left and the stay, enter and exit counts.
QWidget* ztSceneGroupChannel::createCountDisplay()
{
    // Assigned before the caption and the figures are built, since both use it as the parent of
    // their widgets.
    m_pWidDisplay = new QWidget(stackedWidget_3);
    m_pWidDisplay->setObjectName(QStringLiteral("m_pWidDisplay"));
    auto* pg = new QGridLayout(m_pWidDisplay);
    pg->setVerticalSpacing(0);
    pg->addLayout(createCountCaption(), 0, 0, 1, 3);
    // Stretching empty rows above and below and empty columns on both sides keep the figures in
    // the middle of the panel.
    pg->setRowStretch(1, 1);
    pg->setRowStretch(3, 1);
    pg->setColumnStretch(0, 1);
    pg->setColumnStretch(2, 1);
    pg->addLayout(createCountFigures(), 2, 1);
    return m_pWidDisplay;
}

QHBoxLayout* ztSceneGroupChannel::createCountCaption()
{
    auto* capRow = new QHBoxLayout;
    m_pLabCh = new QLabel(m_pWidDisplay);
    m_pLabCh->setObjectName(QStringLiteral("m_pLabCh"));
    m_pLabCh->setWordWrap(true);
    m_pBtnadvertising = new SSToolButton(m_pWidDisplay, false);
    m_pBtnadvertising->setObjectName(QStringLiteral("m_pBtnadvertising"));
    m_pBtnadvertising->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("preview/Full"), true), 3, 48, 6, 0);
    m_pBtnadvertising->setIconSize(QSize(48, 48));
    m_pBtnadvertising->setMinimumSize(48, 48);
    m_pBtnadvertising->setToolTip(LoadStringFromID(kTextFullScreen));
    capRow->addWidget(m_pLabCh);
    capRow->addStretch();
    capRow->addWidget(m_pBtnadvertising);
    return capRow;
}

// The icon beside the places left, over the stay, enter and exit counts with their names.
QVBoxLayout* ztSceneGroupChannel::createCountFigures()
{
    auto* mid = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    label = new QLabel(m_pWidDisplay);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedSize(88, 88);
    // The picture follows the label's size, so setZoom can enlarge the icon by resizing the label
    // alone.
    label->setScaledContents(true);
    auto* col = new QVBoxLayout;
    col->setSpacing(9);
    m_pLabPlease = centred(m_pWidDisplay, "m_pLabPlease", LoadStringFromID(1654));
    // "Full, please wait" in its large font is wider than the panel's third.
    m_pLabPlease->setWordWrap(true);
    // The starting text has to be a number, because setZoom reads it back as one before any count
    // has come.
    m_pIntAvailable = centred(m_pWidDisplay, "m_pIntAvailable", QStringLiteral("0"));
    m_pLabAvailable = centred(m_pWidDisplay, "m_pLabAvailable", LoadStringFromID(1653));
    col->addWidget(m_pLabPlease);
    col->addWidget(m_pIntAvailable);
    col->addWidget(m_pLabAvailable);
    top->addWidget(label);
    top->addLayout(col);
    mid->addLayout(top);
    auto* nums = new QGridLayout;
    nums->setSpacing(9);
    m_pIntStay = centred(m_pWidDisplay, "m_pIntStay", QStringLiteral("0"));
    m_pIntEnter = centred(m_pWidDisplay, "m_pIntEnter", QStringLiteral("0"));
    m_pIntExit = centred(m_pWidDisplay, "m_pIntExit", QStringLiteral("0"));
    m_pLabStay = centred(m_pWidDisplay, "m_pLabStay", LoadStringFromID(1650));
    m_pLabEnter = centred(m_pWidDisplay, "m_pLabEnter", LoadStringFromID(1649));
    m_pLabExit = centred(m_pWidDisplay, "m_pLabExit", LoadStringFromID(1685));
    nums->addWidget(m_pIntStay, 0, 0);
    nums->addWidget(m_pIntEnter, 0, 1);
    nums->addWidget(m_pIntExit, 0, 2);
    nums->addWidget(m_pLabStay, 1, 0);
    nums->addWidget(m_pLabEnter, 1, 1);
    nums->addWidget(m_pLabExit, 1, 2);
    mid->addLayout(nums);
    return mid;
}

// The counts' fonts, the table's manner, the grids' first layout and the layout picker.
void ztSceneGroupChannel::setFormLooks()
{
    m_pLabPlease->setStyleSheet(QStringLiteral("font-size: 30px;"));
    QFont f = m_pLabPlease->font();
    f.setPointSize(20);
    m_pLabPlease->setFont(f);
    for (QLabel* l : {m_pIntAvailable, m_pIntStay, m_pIntEnter, m_pIntExit}) {
        QFont n = l->font();
        n.setPointSize(18);
        l->setFont(n);
    }
    // With every figure still 0 this picks green: red needs an enter count other than 0.
    setZoom(false);
    setIcon(QStringLiteral("faceID/human_green"));

    QTableView* t = m_DatatableView;
    t->verticalHeader()->hide();
    t->setFocusPolicy(Qt::NoFocus);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setShowGrid(true);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);

    if (ZTVideoScreenLayoutManager* layouts = ZTVideoScreenLayoutManager::instance()) {
        // Layout 1 is the starting layout of both grids, and setCurDevice goes back to it. Without
        // a manager or that layout the grids keep what they were created with.
        if (ZTVideoScreenLayout* four = layouts->getLayout(1)) {
            m_ChannelScreen->setLayout(*four);
            m_GroupScreen->setLayout(*four);
        }
    }
    m_GroupScreen->m_bCompact = true;
    m_pSingleEmap = new ztSceneSingleEmap(this);
    m_pLayoutMenu = new ZTVideoScreenLayoutMenu(nullptr);
    // The picker hides the layouts above its limit for good, so the limit
    // of this login mode is the one set here: the device-login mode keeps
    // to 9 windows, the normal login may take up to 128.
    m_pLayoutMenu->setLayoutNums(Model_ServiceLocator::zt_nLoginType == 0 ? 128 : 9);
    if (ZTAppSettings* s = Model_ServiceLocator::getSettings())
        if (s->m_bDarkPalette)
            m_pWidDisplay->setStyleSheet(QStringLiteral("background-color:#777777"));
}

void ztSceneGroupChannel::connectForm()
{
    for (ztAISceneScreen* grid : {m_ChannelScreen, m_GroupScreen}) {
        // Both grids report their pages, but only the one in view may write the page box. Pages
        // count from 0 in the signal: page 0 of 4 shows as 1 and /4.
        connect(grid, &ztAISceneScreen::updatePageInfoRequest, this, [this, grid](int page, int count) {
            if (grid != shownGrid())
                return;
            m_pEditPage->setText(QString::number(page + 1));
            m_pLabPage->setText(QStringLiteral("/%1").arg(count));
        });
        connect(grid, &ztAISceneScreen::toSetupWidgetSig, this, &ztSceneGroupChannel::toSetupWidget);
    }
    connect(m_pBtnPrve, &QToolButton::clicked, this, [this] { shownGrid()->lastScreenPage(); });
    connect(m_pBtnNext, &QToolButton::clicked, this, [this] { shownGrid()->nextScreenPage(); });
    // A click on a channel tile shows that channel while the channel page is up.
    connect(m_ChannelScreen, &ztAISceneScreen::sendnumberSig, this, [this](displayNumbar* r) {
        if (curScreen() == 0)
            setnumber(r);
    });
    m_pWidDisplay->installEventFilter(this);
    connect(m_pComGroup, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ztSceneGroupChannel::changeCurGroup);
    connect(m_pBtnLayout, &QToolButton::clicked, this, &ztSceneGroupChannel::showLayoutMenu);
    connect(m_pLayoutMenu, &ZTVideoScreenLayoutMenu::currentIndexChanged, this,
            &ztSceneGroupChannel::switchScreenLayout);
    connect(m_pBtnMap, &QToolButton::clicked, this, [this] { setMapMode(true); });
    connect(m_pBtnLive, &QToolButton::clicked, this, [this] { setMapMode(false); });
    connect(m_GroupEMap, &ztSceneGroupEmap::SendSetEmapSig, this, &ztSceneGroupChannel::SetCCGroupEmap);
    // The board's own exit and the panel's button share one slot, which opens or closes according
    // to m_bFullScreen.
    connect(m_pWidAdvertising, &ztSceneAdvertising::exitFullScreen, this, &ztSceneGroupChannel::onClickedAdvertising);
    connect(m_pBtnadvertising, &QToolButton::clicked, this, &ztSceneGroupChannel::onClickedAdvertising);
    connect(m_pBtnShowInfo, &QToolButton::clicked, this, &ztSceneGroupChannel::onShowInfoClicked);
    connect(m_pBtnClearOne, &QToolButton::clicked, this, &ztSceneGroupChannel::onClearOneClicked);
    connect(m_pBtnClearAll, &QToolButton::clicked, this, &ztSceneGroupChannel::onClearAllClicked);
}

int ztSceneGroupChannel::curScreen() const
{
    return stackedWidget_2->currentIndex();
}

// Drops the push connection of the device before, so that its reports no longer arrive here. A
// null device, or one whose m_LinkState is not 0, is stored but gets no connection, and the grids
// stay as they are.
void ztSceneGroupChannel::setCurDevice(DeviceIteminfo* device)
{
    if (m_pushConnection)
        disconnect(m_pushConnection);
    m_pCurDevice = device;
    if (!device || device->m_LinkState != 0)
        return;
    // qobject_cast gives null for an object of another class, and then nothing is connected. The
    // connection is kept so that the next call can cut exactly this one.
    if (auto* hub = qobject_cast<FaceOperateObj*>(device->m_pFaceObj))
        m_pushConnection = connect(hub, &FaceOperateObj::QueryFaceScene, this, &ztSceneGroupChannel::analyseAppealobj);
    if (ZTVideoScreenLayoutManager* layouts = ZTVideoScreenLayoutManager::instance())
        if (ZTVideoScreenLayout* four = layouts->getLayout(1)) {
            m_ChannelScreen->setLayout(*four);
            m_GroupScreen->setLayout(*four);
        }
    // The page does not change here; the call is made for what it refreshes: the controls, the
    // page numbers, the display bars and the table.
    if (curScreen() == 0)
        setCurScreen(0);
}

// Switches between the channel page 0 and the group page 1; other values are ignored. The stack
// has to change first, because shownGrid, setDisplaybar, analyseGroupChannel and tableViewInit ask
// curScreen which side to serve.
void ztSceneGroupChannel::setCurScreen(int page)
{
    if (page != 0 && page != 1)
        return;
    stackedWidget_2->setCurrentIndex(page);
    // The map button keeps its state while the channel page is up. The controls therefore come
    // back on the channel page and are hidden again on the return to the map.
    const bool map = page == 1 && m_pBtnMap->isChecked();
    for (QWidget* w : operatingControls())
        w->setVisible(!map);
    shownGrid()->updatePageInfo();
    setDisplaybar(true);
    if (page == 1)
        analyseGroupChannel(selectedGroup());
    tableViewInit();
}

ztAISceneScreen* ztSceneGroupChannel::shownGrid() const
{
    return curScreen() == 1 ? m_GroupScreen : m_ChannelScreen;
}

// Turns on the bar of at most one grid, the one in view, and of none while the map covers the
// group grid. The wish is kept in m_bShown, because holdGroupStreams needs it again when only the
// mode changes.
void ztSceneGroupChannel::setDisplaybar(bool on)
{
    m_bShown = on;
    m_ChannelScreen->setdisplaybar(on && curScreen() == 0);
    m_GroupScreen->setdisplaybar(on && curScreen() == 1 && !m_pBtnMap->isChecked());
    holdGroupStreams();
}

void ztSceneGroupChannel::holdGroupStreams()
{
    // The group grid streams only while its live tiles can be seen: its
    // channels are mostly the channel grid's, decoded a second time otherwise.
    m_GroupScreen->setHold(!(m_bShown && curScreen() == 1 && !m_pBtnMap->isChecked()));
}

void ztSceneGroupChannel::windowBaseMoveRes()
{
    shownGrid()->reMovesize();
}

// Returns the channels in the order of the numbers, not of the tree. A number for which the device
// has no node is left out, so the result can be shorter than the input; a number given twice has
// its channel listed twice.
QList<ztChannelData*> ztSceneGroupChannel::channelsOf(const QList<quint64>& numbers) const
{
    QList<ztChannelData*> out;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!m_pCurDevice || !tree)
        return out;
    const QList<ztChannelData*> nodes = tree->getChannelbyDevID(quint64(m_pCurDevice->m_ID));
    for (quint64 n : numbers)
        for (ztChannelData* c : nodes)
            if (quint64(c->m_chNo) == n)
                out.append(c);
    return out;
}

// Returns 0 when nothing is selected, but 0 is also the id of the group captioned 1. A caller for
// whom the difference matters has to test the combo box itself, as onClearOneClicked does.
quint64 ztSceneGroupChannel::selectedGroup() const
{
    if (m_pComGroup->count() == 0 || m_pComGroup->currentIndex() < 0)
        return 0;
    return m_pComGroup->currentData(Qt::UserRole).toULongLong();
}

// Reads the full counts reply. It alone decides which groups are known; pushes only update them. A
// failed reply changes nothing, and one without entries leaves the groups and the combo box as
// they are.
void ztSceneGroupChannel::analyseGetCCScenario(const QJsonObject& reply, bool liveShown)
{
    if (failedReply(reply))
        return;
    qCDebug(ztDebugLog) << "counts reply," << reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("CCScenarioRTInfo")).toArray().size() << "entries";
    // A device may report channels and groups in entries of their own: every
    // entry counts, a channel or group listed again keeps its last record.
    const QJsonArray entries = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("CCScenarioRTInfo")).toArray();
    const SceneCounts counts = readSceneCounts(entries);
    const QList<displayNumbar>& records = counts.channels;
    const QMap<quint64, QJsonObject>& groupObjs = counts.groups;
    // Groups without members are kept but not offered.
    QMap<quint64, QString> names;
    // The key is the device's id while the text counts from 1: the group with id 2 gets the number
    // 3.
    for (auto it = groupObjs.cbegin(); it != groupObjs.cend(); ++it)
        if (!it.value().value(QStringLiteral("ChnDetail")).toArray().isEmpty())
            names.insert(it.key(), LoadStringFromID(kTextGroupPrefix) + QString::number(it.key() + 1));
    if (!entries.isEmpty()) {
        // The objects start afresh, so the remembered pushes must go too: a push equal to the one
        // before would otherwise be skipped and never reach the new objects.
        m_groupObjs = groupObjs;
        m_lastGroupPush.clear();
    }
    // Refilled only when the ids or names differ, since refilling puts the selection back on the
    // first group. An unchanged list leaves the operator's choice alone.
    if (!entries.isEmpty() && names != m_groupNames) {
        const bool hadGroups = !m_groupNames.isEmpty();
        const quint64 before = selectedGroup();
        m_groupNames = names;
        // Clearing and filling the box would otherwise run changeCurGroup, which could start a map
        // fetch in the middle of this method. The group is shown once by analyseGroupChannel
        // further down instead.
        const QSignalBlocker quiet(m_pComGroup);
        m_pComGroup->clear();
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            m_pComGroup->addItem(it.value(), QVariant::fromValue<qulonglong>(it.key()));
        m_pComGroup->setCurrentIndex(names.isEmpty() ? -1 : 0);
        // Map mode shown before the groups came (or with a group now
        // gone): the map of the group now current, once this reply is
        // read (the fetch runs the busy indicator's own loop).
        if (isMapMode() && !names.isEmpty() && (!hadGroups || selectedGroup() != before))
            QTimer::singleShot(0, this, [this] {
                // Asked again, as the mode, the device or the list of groups may have changed
                // before the timer fires.
                if (isMapMode() && m_pCurDevice && m_pComGroup->count() > 0)
                    getCCGroupEmap();
            });
    }
    if (!entries.isEmpty()) {
        QList<quint64> numbers;
        for (const displayNumbar& r : records)
            numbers.append(r.ChnId);
        m_ChannelScreen->setChannelVideo(channelsOf(numbers));
    }
    // showChannelRecords takes the first record without asking, so an empty list must not reach
    // it.
    if (!records.isEmpty())
        showChannelRecords(records);
    analyseGroupChannel(selectedGroup());
    // With liveShown false neither grid keeps its bar. With it true only the grid out of view is
    // switched off, and the one in view is left as it is.
    if (!liveShown) {
        m_ChannelScreen->setdisplaybar(false);
        m_GroupScreen->setdisplaybar(false);
    }
    (curScreen() == 1 ? m_ChannelScreen : m_GroupScreen)->setdisplaybar(false);
}

// Takes over the records, gives the channel grid a pointer to each and refreshes the panel if the
// channel page is up. The pointers lead into m_channelRecords, so a change to that list has to
// come through here to renew them. The list must hold at least one record.
void ztSceneGroupChannel::showChannelRecords(const QList<displayNumbar>& records)
{
    m_channelRecords = records;
    QList<displayNumbar*> pointers;
    // Looping over the non-const list gives it storage of its own if it was still shared with the
    // caller's, and this has to happen before the addresses are taken. Adding a record afterwards
    // could leave the grid with stale pointers.
    for (displayNumbar& r : m_channelRecords)
        pointers.append(&r);
    m_ChannelScreen->setnumber(pointers);
    if (curScreen() != 0)
        return;
    // The panel stays on the operator's tile; with none chosen, the first.
    const displayNumbar* shown = &m_channelRecords.first();
    // With a tile whose channel has no record the first record stands as well. If two records had
    // the same channel, the later one would be shown.
    ztScenePreview* tile = m_ChannelScreen->getCurFrame();
    if (ztChannelData* ch = tile ? tile->getCurChannel() : nullptr)
        for (const displayNumbar& r : m_channelRecords)
            if (r.ChnId == quint64(ch->m_chNo))
                shown = &r;
    setnumber(shown);
}

// Merges a push into what is already held. Channels are matched by id and a new one is appended,
// while a group must be known already. The widgets are refreshed after the loops, once however
// many entries the report has: the channels if any was pushed, the group only if the selected one
// moved.
void ztSceneGroupChannel::analyseAppealobj(const QJsonObject& report)
{
    if (report.isEmpty())
        return;
    // A push names every channel and group many times a second, and mostly
    // one of them has moved: the records and group objects are written only
    // where a figure differs, so an unchanged one costs a read.
    QList<displayNumbar> records = m_channelRecords; // shared until written
    bool channelsPushed = false;
    bool selectedMoved = false;
    const quint64 selected = selectedGroup();
    for (const QJsonValue& ev : report.value(QStringLiteral("CCScenarioRTInfo")).toArray()) {
        const QJsonObject entry = ev.toObject();
        for (const QJsonValue& cv : entry.value(QStringLiteral("Channels")).toArray()) {
            const QJsonObject c = cv.toObject();
            if (c.isEmpty())
                continue;
            const displayNumbar r = displayNumbar::fromJson(c, QStringLiteral("ChnId"));
            bool known = false;
            for (int i = 0; i < records.size(); ++i)
                if (records.at(i).ChnId == r.ChnId) {
                    known = true;
                    // Comparing through at() leaves the list shared; only the write through
                    // records[i] makes it copy its contents.
                    if (records.at(i) != r)
                        records[i] = r;
                }
            if (!known)
                records.append(r);
            channelsPushed = true;
        }
        for (const QJsonValue& gv : entry.value(QStringLiteral("Groups")).toArray()) {
            const QJsonObject p = gv.toObject();
            if (p.isEmpty())
                continue;
            const quint64 id = quint64(jsonWhole(p.value(QStringLiteral("GroupId"))));
            auto known = m_groupObjs.find(id);
            if (known == m_groupObjs.end() || known.value().isEmpty())
                continue; // only groups the last counts reply listed
            // The same push applied again leaves the group as it is.
            auto last = m_lastGroupPush.find(id);
            if (last != m_lastGroupPush.end() && last.value() == p)
                continue;
            m_lastGroupPush.insert(id, p);
            QJsonObject s = known.value();
            bool moved = false;
            for (const char* k : {"AvailableCnt", "EnterCnt", "ExitCnt", "StayCnt", "ObjType"}) {
                const QString key = QLatin1String(k);
                // A key missing from the push is stored as null, which is later read as 0. The
                // next push without it compares equal to that null, so the group does not count as
                // moved again.
                const QJsonValue v = p.contains(key) ? p.value(key) : QJsonValue();
                if (!s.contains(key) || s.value(key) != v) {
                    s.insert(key, v);
                    moved = true;
                }
            }
            // The pushed members by channel (the last of a channel listed twice
            // wins, as when each was applied in turn).
            const QJsonArray pushedList = p.value(QStringLiteral("ChnDetail")).toArray();
            // Keyed by double because that is how the JSON numbers of both lists are read. For 200
            // members and 200 pushed entries this means one pass and 200 lookups, where comparing
            // each with each would take 40000 steps.
            QHash<double, QJsonObject> pushed;
            for (const QJsonValue& pv : pushedList) {
                const QJsonObject q = pv.toObject();
                const QJsonValue id = q.value(QStringLiteral("ChnId"));
                if (id.isDouble())
                    pushed.insert(id.toDouble(), q);
            }
            QJsonArray members = s.value(QStringLiteral("ChnDetail")).toArray();
            bool membersMoved = false;
            for (int i = 0; i < members.size(); ++i) {
                QJsonObject m = members.at(i).toObject();
                const QJsonValue id = m.value(QStringLiteral("ChnId"));
                QJsonObject q;
                // Ids that are not numbers are not in the hash, so they are looked for in the
                // pushed list itself. The loop does not stop at a match, which lets the last one
                // win here too.
                if (id.isDouble()) {
                    q = pushed.value(id.toDouble());
                } else {
                    for (const QJsonValue& pv : pushedList)
                        if (pv.toObject().value(QStringLiteral("ChnId")) == id)
                            q = pv.toObject();
                }
                // An empty object means that the push does not mention this member, whose counts
                // then stay. The loop runs over the stored members, so a pushed channel that is
                // not one of them is not added.
                if (q.isEmpty())
                    continue;
                const QJsonValue enter = q.value(QStringLiteral("EnterCnt"));
                const QJsonValue exit = q.value(QStringLiteral("ExitCnt"));
                // Both keys must be present before equality can mean that nothing changed: a
                // missing key gives an undefined value, which would equal a count missing from the
                // push.
                if (m.contains(QStringLiteral("EnterCnt")) && m.contains(QStringLiteral("ExitCnt")) &&
                    m.value(QStringLiteral("EnterCnt")) == enter && m.value(QStringLiteral("ExitCnt")) == exit)
                    continue;
                // Inserting an undefined value removes the key, so a count the push leaves out
                // disappears from the member and is later read as 0.
                m.insert(QStringLiteral("EnterCnt"), enter);
                m.insert(QStringLiteral("ExitCnt"), exit);
                // The JSON values are copies at each level: the member goes back into the array,
                // the array into s and s into m_groupObjs. Leaving out one of these steps would
                // lose the change.
                members.replace(i, m);
                membersMoved = true;
            }
            if (membersMoved)
                s.insert(QStringLiteral("ChnDetail"), members);
            if (moved || membersMoved) {
                known.value() = s;
                // Only a change of the group chosen in the combo box asks for a refresh. The
                // others wait in m_groupObjs until they are chosen.
                selectedMoved = selectedMoved || id == selected;
            }
        }
    }
    if (channelsPushed)
        showChannelRecords(records);
    if (selectedMoved)
        analyseGroupChannel(selected);
}

// Shows one group from its stored object. The panel is written only while the group page is up,
// the member grid in any case, so it is current when the page is switched. An unknown id leaves
// everything as it was.
void ztSceneGroupChannel::analyseGroupChannel(quint64 groupId)
{
    const QJsonObject g = m_groupObjs.value(groupId);
    if (g.isEmpty())
        return;
    m_groupRecord = displayNumbar::fromJson(g, QStringLiteral("GroupId"));
    if (curScreen() == 1)
        setnumber(&m_groupRecord);
    m_chnDetail.clear();
    m_memberRecords.clear();
    QList<quint64> numbers;
    for (const QJsonValue& mv : g.value(QStringLiteral("ChnDetail")).toArray()) {
        const QJsonObject m = mv.toObject();
        // Only the enter and exit counts are taken from a member, so the other counts of its
        // record stay 0.
        displayNumbar r;
        r.EnterCnt = jsonWhole(m.value(QStringLiteral("EnterCnt")));
        r.ExitCnt = jsonWhole(m.value(QStringLiteral("ExitCnt")));
        r.ChnId = quint64(jsonWhole(m.value(QStringLiteral("ChnId"))));
        // The map keeps one record per channel, the last of a repeated one, while the list keeps
        // them all in the order of the reply.
        m_chnDetail.insert(r.ChnId, r);
        m_memberRecords.append(r);
        numbers.append(r.ChnId);
    }
    m_GroupScreen->setChannelVideo(channelsOf(numbers));
    QList<displayNumbar*> pointers;
    // The addresses are taken once the list is complete, since an append can move its elements.
    // They hold until m_memberRecords is cleared by the next call, which hands the grid a new set.
    for (displayNumbar& r : m_memberRecords)
        pointers.append(&r);
    m_GroupScreen->setnumber(pointers);
}

// An index of -1 means that nothing is selected. The id comes from the item's data, as the index
// does not give it: with the groups 0 and 2 on offer, index 1 stands for id 2.
void ztSceneGroupChannel::changeCurGroup(int index)
{
    if (index < 0)
        return;
    analyseGroupChannel(m_pComGroup->itemData(index, Qt::UserRole).toULongLong());
    if (isMapMode() && m_pCurDevice)
        getCCGroupEmap();
}

// The name is compared first, because counts arrive often and the same picture would otherwise be
// loaded again with each of them.
void ztSceneGroupChannel::setIcon(const QString& name)
{
    if (name == m_iconName)
        return;
    m_iconName = name;
    label->setPixmap(QPixmap(ResFun::GetPngResUrlByName(name, true)));
}

// Picks the colour, icon and text for a record. An enter count of 0 gives green and the human icon
// whatever the other figures are, so a record of zeros does not read as full. With 40 entered, 0
// left and ObjType 2 the panel turns red with the car icon. A record with entries but another
// ObjType returns early and keeps the look it finds.
void ztSceneGroupChannel::setPanelState(const displayNumbar& r)
{
    QString state; // "green", "red" or unchanged
    QString kind;
    if (r.EnterCnt == 0) {
        state = QStringLiteral("green");
        kind = QStringLiteral("human");
    } else if (r.ObjType == 1 || r.ObjType == 2) {
        state = r.AvailableCnt == 0 ? QStringLiteral("red") : QStringLiteral("green");
        kind = r.ObjType == 1 ? QStringLiteral("human") : QStringLiteral("car");
    } else {
        return;
    }
    // Size and colour share one style sheet, so the size has to be repeated here, or a new count
    // in full screen would shrink the figures. The sizes and the order of the parts match setZoom;
    // as long as the text is the same, setSceneStyle has nothing to set.
    const QString big = m_bFullScreen ? QStringLiteral("font-size: 100px;") : QStringLiteral("font-size: 25px;");
    const QString small = m_bFullScreen ? QStringLiteral("font-size: 50px;") : QString();
    setSceneStyle(m_pLabAvailable, QStringLiteral("color:%1;").arg(state) + small);
    setSceneStyle(m_pIntAvailable, big + QStringLiteral("color:%1;").arg(state));
    setIcon(QStringLiteral("faceID/%1_%2").arg(kind, state));
    m_pLabPlease->setText(LoadStringFromID(state == QLatin1String("red") ? 1655 : 1654));
}

// Writes one record to both the board and the panel, so the board follows the counts even while it
// is out of view. A null record changes nothing.
void ztSceneGroupChannel::setnumber(const displayNumbar* record)
{
    if (!record)
        return;
    const displayNumbar r = *record;
    m_pWidAdvertising->setnumber(&r);
    m_pIntAvailable->setText(QString::number(r.AvailableCnt));
    m_pIntStay->setText(QString::number(r.StayCnt));
    m_pIntEnter->setText(QString::number(r.EnterCnt));
    m_pIntExit->setText(QString::number(r.ExitCnt));
    // The caption always names the channel or group, full or not.
    m_pLabCh->setText(LoadStringFromID(curScreen() == 1 ? kTextGroupPrefix : kTextChannelPrefix) +
                      QString::number(r.ChnId + 1));
    setPanelState(r);
}

// Replaces the hours of channels and groups with those of the reply, so an entry no longer listed
// loses its rows. The maps are sorted by id, which sets the order of the rows, and an id listed
// twice keeps the later series.
void ztSceneGroupChannel::analyseSearchCCScenario(const QJsonObject& reply)
{
    // The statistics page's reader: a refusal in any form leaves the table
    // as it was (the poll asks again soon).
    const SceneStatistics channels =
        readSceneStatistics(reply, QStringLiteral("Channels"), QStringLiteral("ChnId"), kMaxDayHours, 24);
    if (channels.refused)
        return;
    const SceneStatistics groups =
        readSceneStatistics(reply, QStringLiteral("Groups"), QStringLiteral("GroupId"), kMaxDayHours, 24);
    m_chnHours.clear();
    m_grpHours.clear();
    // The day is remembered with the figures and not asked anew by the table: one rebuilt at 0:05
    // still shows the figures received before midnight as those of a past day, until the next
    // reply comes.
    m_hoursDay = ZtClock::now().date();
    // Three rows per entry: a reply listing more than a recorder counts on
    // is read up to that bound (the poll repeats it, so nothing is told).
    for (const SceneSeries& e : channels.entries)
        m_chnHours.insert(e.id, e.buckets);
    for (const SceneSeries& e : groups.entries)
        m_grpHours.insert(e.id, e.buckets);
    tableViewInit();
}

// Rebuilds the whole table for the page in view: two heading columns and one per hour, three rows
// per channel or group. It runs at the start, on a change of page and after each statistics reply
// that is read.
void ztSceneGroupChannel::tableViewInit()
{
    if (m_pModel) {
        // The view lets go of the model before it is deleted, so that it does not keep working on
        // it.
        m_DatatableView->setModel(nullptr);
        m_pModel->clear();
        delete m_pModel;
    }
    const QDateTime now = ZtClock::now();
    const QDate day = m_hoursDay.isValid() ? m_hoursDay : now.date();
    const bool groups = curScreen() == 1;
    const QMap<quint64, QList<SceneBucket>>& hours = groups ? m_grpHours : m_chnHours;
    // A device sends the day as 24 wall-clock hours, even where the clocks
    // change (the hour skipped empty, the hour repeated holding both); as
    // the day's 23 or 25 elapsed hours where every entry has that many.
    const QList<QDateTime> elapsed = statisticsDayHours(day);
    // Elapsed hours are used only if the day does not have 24, at least one entry has buckets, and
    // all entries with buckets have exactly the day's number. On a day of 25 hours with one entry
    // of 25 buckets and one of 24, the columns stay 0:00 to 23:00.
    bool byElapsed = elapsed.size() != 24;
    bool any = false;
    for (const QList<SceneBucket>& num : hours) {
        if (num.isEmpty())
            continue;
        any = true;
        byElapsed = byElapsed && num.size() == elapsed.size();
    }
    byElapsed = byElapsed && any;
    QStringList hourLabels;
    QList<bool> toCome;
    if (byElapsed) {
        hourLabels = statisticsHourLabels(elapsed, QStringLiteral("H:00"));
        for (const QDateTime& h : elapsed)
            toCome << (h > now);
    } else {
        for (int h = 0; h < 24; ++h) {
            hourLabels << QStringLiteral("%1:00").arg(h);
            // At 14:30 the 14:00 column is already filled, as its hour has begun, while 15:00 is
            // still to come. A past day has nothing to come, a later one has every hour to come.
            toCome << (day > now.date() || (day == now.date() && h > now.time().hour()));
        }
    }
    const int hourCount = hourLabels.size();
    // The two heading columns come first, so the hour with index h stands in column h + 2.
    m_pModel = new QStandardItemModel(0, 2 + hourCount, this);
    QStringList headers{LoadStringFromID(groups ? 1648 : 1647), LoadStringFromID(1418)};
    headers << hourLabels;
    m_pModel->setHorizontalHeaderLabels(headers);
    const QBrush shade(QColor(151, 183, 196));
    int k = 0;
    for (auto it = hours.cbegin(); it != hours.cend(); ++it, ++k) {
        // An entry starts at three times its place in the map: the third has k = 2 and takes the
        // rows 6, 7 and 8.
        const int row = 3 * k;
        auto* caption = new QStandardItem(LoadStringFromID(groups ? kTextGroupPrefix : kTextChannelPrefix) +
                                          QString::number(it.key() + 1));
        caption->setBackground(shade);
        caption->setTextAlignment(Qt::AlignCenter);
        m_pModel->setItem(row, 0, caption);
        // The names for enter, exit and stay. The values further down must keep this order,
        // because i picks the row, its name and its figure alike.
        const int kinds[3] = {1649, 1685, 1650};
        for (int i = 0; i < 3; ++i) {
            auto* kind = new QStandardItem(LoadStringFromID(kinds[i]));
            kind->setBackground(shade);
            kind->setTextAlignment(Qt::AlignCenter);
            m_pModel->setItem(row + i, 1, kind);
        }
        const QList<SceneBucket>& num = it.value();
        for (int h = 0; h < hourCount; ++h) {
            // An hour still to come has no counts, whatever the device says;
            // one missing or unreadable shows empty in its own column.
            const SceneBucket b = num.isEmpty() || toCome.at(h) ? SceneBucket() : num.value(h);
            const qint64 values[3] = {b.enter, b.exit, b.stay};
            for (int i = 0; i < 3; ++i) {
                QString text;
                // A dash in every column marks an entry without any buckets. A single hour that
                // was not read stays blank, and a count of zero that was read shows as 0.
                if (num.isEmpty())
                    text = QStringLiteral("-");
                else if (b.read)
                    text = QString::number(values[i]);
                auto* cell = new QStandardItem(text);
                cell->setTextAlignment(Qt::AlignCenter);
                m_pModel->setItem(row + i, h + 2, cell);
            }
        }
        // Only the first of the three rows has a caption item, which is spread over all of them.
        m_DatatableView->setSpan(row, 0, 3, 1);
    }
    m_DatatableView->setModel(m_pModel);
    // Set after the model, since the view has these columns only then.
    for (int c = 0; c < m_pModel->columnCount(); ++c)
        m_DatatableView->setColumnWidth(c, 60);
}

void ztSceneGroupChannel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The model is tested first, so a resize without one touches no column. Otherwise every column
    // goes back to 60, and a width dragged by the operator does not outlast a resize.
    for (int c = 0; m_pModel && c < m_pModel->columnCount(); ++c)
        m_DatatableView->setColumnWidth(c, 60);
}

// Both clearing buttons end here, and a device without an HTTP object lets the request go no
// further.
void ztSceneGroupChannel::postClear(const QJsonObject& data)
{
    if (!m_pCurDevice || !m_pCurDevice->m_pHttp)
        return;
    // The scene page asks it as a request of its own and says its answer.
    emit clearCounts(data);
}

// The device is tested before the question, so the operator is not asked to confirm when there is
// none. The page in view decides between all groups and all channels.
void ztSceneGroupChannel::onClearAllClicked()
{
    if (!m_pCurDevice || !confirmIrreversible(LoadStringFromID(10306)))
        return;
    postClear(QJsonObject{{"clear_type", curScreen() == 1 ? "All Groups" : "All Channels"},
                          {"msgType", "clear_CCScenario_RTData"}});
}

void ztSceneGroupChannel::onClearOneClicked()
{
    // Clearing is past undoing on the device: with nothing selected nothing
    // is sent.
    if (curScreen() == 0) {
        // The target is the channel of the chosen tile. An empty tile, or none chosen, ends the
        // slot before the operator is asked.
        ztScenePreview* tile = m_ChannelScreen->getCurFrame();
        ztChannelData* ch = tile ? tile->getCurChannel() : nullptr;
        if (!ch || !m_pCurDevice || !confirmIrreversible(LoadStringFromID(10305)))
            return;
        // The number goes out as the device counts it, one less than in the caption: the channel
        // captioned 5 is sent as 4.
        postClear(QJsonObject{{"chnId", double(ch->m_chNo)},
                              {"clear_type", "Channel"},
                              {"msgType", "clear_CCScenario_RTData"}});
    } else {
        // The combo box is tested here because selectedGroup returns 0 for no selection, and
        // sending that would clear the group with id 0.
        if (m_pComGroup->count() == 0 || m_pComGroup->currentIndex() < 0 || !m_pCurDevice ||
            !confirmIrreversible(LoadStringFromID(10305)))
            return;
        // The id was widened from a signed number and is turned back first: -1 is held as
        // 18446744073709551615 and goes out as -1, while converting it directly would send about
        // 1.8e19.
        postClear(QJsonObject{{"groupId", double(qint64(selectedGroup()))},
                              {"clear_type", "Group"},
                              {"msgType", "clear_CCScenario_RTData"}});
    }
}

// Settles what the full-screen button opens next time, the board or the panel; a view already open
// is not exchanged. The stretch flag is passed on inverted, so setCurImageConfig gets true when
// the pictures are not to be stretched.
void ztSceneGroupChannel::ImageConfigChangeSlot(bool advertisingOn, bool stretched, int seconds)
{
    m_bBoardMode = advertisingOn;
    m_pWidAdvertising->setCurImageConfig(!stretched, seconds);
}

// Sets the fonts and the icon size for the panel in its page or in full screen. No record is
// passed in, so the colour is worked out from the texts shown: 0 left with 12 entered is red, 0
// left with 0 entered green. m_bFullScreen is left to the caller.
void ztSceneGroupChannel::setZoom(bool full)
{
    const bool isFull = m_pIntAvailable->text().toInt() == 0 && m_pIntEnter->text().toInt() != 0;
    const QString colour = isFull ? QStringLiteral("red") : QStringLiteral("green");
    m_pLabPlease->setStyleSheet(full ? QStringLiteral("font-size: 120px;") : QStringLiteral("font-size: 30px;"));
    for (QLabel* l : {m_pIntStay, m_pIntEnter, m_pIntExit})
        l->setStyleSheet(full ? QStringLiteral("font-size: 100px;") : QStringLiteral("font-size: 25px;"));
    m_pLabCh->setStyleSheet(full ? QStringLiteral("font-size: 80px;") : QStringLiteral("font-size: 25px;"));
    for (QLabel* l : {m_pLabStay, m_pLabEnter, m_pLabExit})
        l->setStyleSheet(full ? QStringLiteral("color:rgba(0,0,0,60);font-size: 50px;")
                              : QStringLiteral("color:rgba(0,0,0,60);"));
    label->setFixedSize(full ? QSize(300, 300) : QSize(88, 88));
    // A new style sheet replaces the old one as a whole, so the colour has to be given again with
    // the size.
    m_pLabAvailable->setStyleSheet(QStringLiteral("color:%1;").arg(colour) +
                                   (full ? QStringLiteral("font-size: 50px;") : QString()));
    m_pIntAvailable->setStyleSheet((full ? QStringLiteral("font-size: 100px;") : QStringLiteral("font-size: 25px;")) +
                                   QStringLiteral("color:%1;").arg(colour));
}

// Opens the full-screen view or closes it: the board in board mode, the panel otherwise. Until
// near the end m_bFullScreen holds the state before the click, which is why setZoom is given its
// opposite.
void ztSceneGroupChannel::onClickedAdvertising()
{
    QWidget* w = m_pWidDisplay;
    if (m_bBoardMode) {
        w = m_pWidAdvertising;
        // The board starts with the texts and the icon the panel shows at this moment; later
        // counts reach it through setnumber.
        m_pWidAdvertising->setScenedata(m_pIntEnter->text(), m_pIntExit->text(), m_pIntStay->text(),
                                        m_pIntAvailable->text(), m_pLabCh->text());
        const QPixmap icon = label->pixmap(Qt::ReturnByValue);
        m_pWidAdvertising->setCurIcon(&icon);
        if (m_bFullScreen) {
            m_pWidAdvertising->openOrcloseTimer(false);
        } else {
            emit togetImage();
            m_pWidAdvertising->openOrcloseTimer(true);
        }
    } else {
        setZoom(!m_bFullScreen);
    }
    // The stack is remembered at the first opening, while the widget still has it as its parent. A
    // widget in full screen has no parent that could be asked on the way back.
    if (!m_pFullParent) {
        m_pFullParent = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!m_pFullParent)
            return;
    }
    if (m_bFullScreen) {
        // Whichever went full screen, the one out of the stack comes back.
        for (QWidget* out : {static_cast<QWidget*>(m_pWidDisplay), static_cast<QWidget*>(m_pWidAdvertising)}) {
            // What is out is recognised by its parent and not by the board mode, which can change
            // while a view is open: a panel opened before the board was switched on is still the
            // one put back.
            if (out->parentWidget() == m_pFullParent)
                continue;
            // The zoom further up is skipped in board mode, so the panel gets its small sizes here
            // whatever the mode is now.
            if (out == m_pWidDisplay)
                setZoom(false);
            else
                m_pWidAdvertising->openOrcloseTimer(false);
            out->setParent(m_pFullParent);
            out->setWindowFlags(Qt::SubWindow);
            out->showNormal();
            m_pFullParent->insertWidget(out == m_pWidDisplay ? 0 : 1, out);
        }
        // The window holding the page was hidden when the view opened and has to be shown again,
        // or nothing would be left on the screen.
        if (QWidget* top = m_pFullParent->window())
            top->show();
        m_bFullScreen = false;
        m_pBtnadvertising->show();
        // The page goes back to the panel even if the board was open, as the board is meant for
        // full screen.
        m_pFullParent->setCurrentWidget(m_pWidDisplay);
        return;
    }
    QWidget* top = m_pFullParent->window();
    // The screen the page is on, or the primary one if its window has no native handle.
    QScreen* screen = top && top->windowHandle() ? top->windowHandle()->screen() : QGuiApplication::primaryScreen();
    m_pFullParent->removeWidget(w);
    // Without a parent the widget becomes a window of its own, which the flags then make
    // frameless. Changing the parent and the flags hides it, so it is shown again further down.
    w->setParent(nullptr);
    w->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    // With two or more screens the view takes the whole screen the page was on. With a single one
    // it takes the available area, which leaves out a task bar.
    w->setGeometry(QGuiApplication::screens().size() >= 2 && screen ? screen->geometry()
                                                                     : QGuiApplication::primaryScreen()->availableGeometry());
    m_bFullScreen = true;
    m_pBtnadvertising->hide();
    if (top)
        top->hide();
    w->showMaximized();
    w->show();
    w->activateWindow();
    w->raise();
    // Keys go to the widget that has the focus; without this Escape might not reach the panel's
    // event filter.
    w->setFocus(Qt::OtherFocusReason);
}

// Closes the full-screen panel on Escape or a press of the right button and consumes that event.
// While the panel is in its page the same events pass on untouched. The board is not watched here,
// it asks to be closed through exitFullScreen.
bool ztSceneGroupChannel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pWidDisplay && m_bFullScreen) {
        if ((event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) ||
            (event->type() == QEvent::MouseButtonPress &&
             static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)) {
            onClickedAdvertising();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
