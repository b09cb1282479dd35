// The live page: its form, styles, start-up state and wiring.
#include "ztpreview.h"

#include "ptzrequestqueue.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "digitalchannel.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewdevlist.h"
#include "previewptz.h"
#include "previewtree.h"
#include "previewtreelist.h"
#include "ptzcontrolwidget.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztcruiseplans.h"
#include "ztdevparamwrap.h"
#include "ztdevwrap.h"
#include "ztpreviewmodeldelege.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "videocontrolbarmanager.h"
#include "ztvideoscreen.h"
#include "ztvideoscreenlayout.h"
#include "ztvideoscreenlayoutmenu.h"
#include "ztvolumewidget.h"
#include "ztxpcombobox.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a square bar button whose icon fills it; the object name lets it be found or styled by
// name. Images and tips come later from SetStyle.
SSToolButton* toolButton(QWidget* parent, const char* name, int size = 48)
{
    auto* b = new SSToolButton(parent, false);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(size, size);
    b->setIconSize(QSize(size, size));
    return b;
}

// Makes a checkable text button for one stream. The text given here is only a start value that
// Init replaces in a device login; in the other mode the whole stream row is hidden.
QToolButton* streamButton(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QLatin1String(text));
    b->setMinimumWidth(100);
    b->setMaximumHeight(32);
    b->setCheckable(true);
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

// Window counts of the split layouts, by position. 10 and 13 stand twice, so a count alone does
// not name one entry. 128 comes last and only outside device login and variant edition, which
// keeps the other 18 positions the same in each mode.
QVector<int> ZTPreview::layoutWindowCounts(bool devLogin, bool variant)
{
    QVector<int> counts{1, 4, 6, 8, 9, 10, 10, 13, 13, 14, 16, 17, 19, 22, 25, 32, 48, 64};
    if (!devLogin && !variant)
        counts << 128;
    return counts;
}

bool ZTPreview::devLogin() const
{
    return Model_ServiceLocator::zt_nLoginType == 1;
}

bool ZTPreview::variantEdition() const
{
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    return s && s->isVanticEdition();
}

// which is an index into PreviewVideo::kVanticMainModels without a range check; the callers here
// pass 0 and 1. A device without parameters matches no model.
bool ZTPreview::isExemptModel(const DeviceIteminfo* device, int which) const
{
    if (!device || !device->m_pParamWrap)
        return false;
    return PreviewVideo::deviceModel(device->m_pParamWrap) == QLatin1String(PreviewVideo::kVanticMainModels[which]);
}

// Either sign is enough: the relay mode is 1, or the login status says relay. A null device is not
// relayed.
bool ZTPreview::isRelayed(const DeviceIteminfo* device) const
{
    return device && (device->m_RelayMode == 1 || device->m_LoginStatus == DevLogin_RelayMode);
}

// The 48 matches the default size of toolButton. SetStyle passes kind 7 for the checkable buttons
// of the bar and 6 for the others.
void ZTPreview::setStrip(SSToolButton* button, const QString& image, int kind)
{
    button->setBorderImage(ResFun::GetPngResUrlByName(image, true), 3, 48, kind, 0);
}

// Builds the page in a fixed order: the widgets before the layouts that hold them, Init before
// CreateConnection because Init makes the grid, the stream group and the view timer that get
// connected, and the first click last, since its slot must already be connected.
ZTPreview::ZTPreview(QWidget* parent) : QFrame(parent)
{
    // A native window of its own before anything inside is made native: the
    // grid's video windows then live in it and move with the page from one
    // window to another.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    // Made without a parent, so the destructor has to delete it.
    m_pLayoutMenu = new ZTVideoScreenLayoutMenu(nullptr);
    CreateWidget();
    CreateLayout();

    m_FilterEdit->setPlaceholderText(LoadStringFromID(764));
    m_FilterEdit->setClearButtonEnabled(true);
    m_pSearchAction = new QAction(QIcon(ResFun::GetSvgResUrlByName(QStringLiteral("preview/Zoom"), true)),
                                  QString(), m_FilterEdit);
    m_pSearchAction->setObjectName(QStringLiteral("searchAction"));
    m_FilterEdit->addAction(m_pSearchAction, QLineEdit::TrailingPosition);

    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 247, 248));
    setPalette(pal);

    applyLoginMode();
    Init();
    SetStyle();
    CreateConnection();
    translateLanguage();
    // click, unlike setChecked, emits clicked, so OnLeftCurWidgetChange runs and the page starts
    // with the group button chosen.
    m_pBtnGroup->click();

    if (devLogin()) {
        DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
        ZTDevParamWrap* w = d ? d->m_pParamWrap : nullptr;
        // Unknown parameters do not count as a lack of PTZ: with w null, noPtz is false and the
        // PTZ button stays.
        const bool noPtz = w && !w->isSupportPTZCtr();
        // For an IPC device the group button goes and PTZ is chosen. If the device has no PTZ
        // either, the side strip is clicked, which runs OnBtnShowOrHide, and is then hidden so
        // that the user cannot click it again.
        if (d && d->isIPCDevice()) {
            m_pBtnGroup->hide();
            m_pBtnPTZ->click();
            if (noPtz) {
                m_pBtnShow->click();
                m_pBtnShow->hide();
            }
        }
        // In the variant edition the two exempt models lose the PTZ button whatever their
        // parameters say about PTZ.
        if (noPtz || (w && w->isWirelessDev()) ||
            (variantEdition() && (isExemptModel(d, 0) || isExemptModel(d, 1))))
            m_pBtnPTZ->hide();
        if (d) {
            // Eight channels ask for nine windows, and a count of 0 becomes 1: 8 gives 9, 0 gives
            // 1, 16 stays 16.
            int n = d->m_ChannelNum;
            if (n == 8)
                n = 9;
            m_pLayoutMenu->setLayoutNums(qMax(1, n));
        }
        // applyLoginMode hid this button; here only a device that reports talk support gets it
        // back.
        if (w && w->isSupportDevTalk())
            m_pBtnDevTalk->show();
    }
}

// The tour ends first, while the child widgets still exist: Qt deletes them after this body has
// run.
ZTPreview::~ZTPreview()
{
    // A page closed while touring gives its plan back to the tour page.
    if (m_bTourRunning)
        stopTour();
    delete m_pLayoutMenu;
    // Waits for a PTZ call in flight; its answer is dropped with the page.
    delete m_pPtzQueue;
    // Parameter replies still queued for the page are dropped.
    if (ztDevWrap* wrap = ztDevWrap::existing())
        wrap->RemoveWebRemoteMap(this);
}

// Only creates the widgets and gives them names and sizes; positions come from CreateLayout,
// images from SetStyle and texts mostly from Init and translateLanguage. The grid, the stream
// group and the view timer are not made here but in Init.
void ZTPreview::CreateWidget()
{
    setObjectName(QStringLiteral("ZTPreview"));
    resize(1375, 754);

    m_pLeftWidget = new QWidget(this);
    m_pLeftWidget->setObjectName(QStringLiteral("m_pLeftWidget"));
    // The three radio buttons share one parent, which makes them exclude each other without a
    // button group.
    m_pBtnGroup = new QRadioButton(m_pLeftWidget);
    m_pBtnGroup->setObjectName(QStringLiteral("m_pBtnGroup"));
    m_pBtnView = new QRadioButton(m_pLeftWidget);
    m_pBtnView->setObjectName(QStringLiteral("m_pBtnView"));
    m_pBtnPTZ = new QRadioButton(m_pLeftWidget);
    m_pBtnPTZ->setObjectName(QStringLiteral("m_pBtnPTZ"));
    for (QRadioButton* b : {m_pBtnGroup, m_pBtnView, m_pBtnPTZ})
        b->setIconSize(QSize(32, 32));
    m_pStackLeft = new QStackedWidget(m_pLeftWidget);
    m_pStackLeft->setObjectName(QStringLiteral("m_pStackLeft"));
    m_pStackLeft->setMinimumWidth(240);

    m_pWidgetGroup = new QWidget(m_pStackLeft);
    m_pWidgetGroup->setObjectName(QStringLiteral("m_pWidgetGroup"));
    m_pListCh = new PreviewDevList(m_pWidgetGroup);
    m_pListCh->setObjectName(QStringLiteral("m_pListCh"));
    m_pListCh->setMinimumWidth(200);
    m_FilterEdit = new QLineEdit(m_pWidgetGroup);
    m_FilterEdit->setObjectName(QStringLiteral("m_FilterEdit"));
    m_pGroupTree = new PreviewTree(m_pWidgetGroup);
    m_pGroupTree->setObjectName(QStringLiteral("m_pGroupTree"));
    m_pGroupTree->setMinimumWidth(200);
    m_pGroupTree->header()->hide();
    m_pGroupTree->header()->setStretchLastSection(false);
    m_pGroupTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    m_pWidgetView = new QWidget(m_pStackLeft);
    m_pWidgetView->setObjectName(QStringLiteral("m_pWidgetView"));
    m_pListView = new previewtreelist(m_pWidgetView);
    m_pListView->setObjectName(QStringLiteral("m_pListView"));
    m_pListView->setMinimumWidth(240);
    m_pListView->header()->hide();
    QFont listFont = m_pListView->font();
    listFont.setPointSize(9);
    m_pListView->setFont(listFont);
    m_pWidgetPTZ = new QWidget(m_pStackLeft);
    m_pWidgetPTZ->setObjectName(QStringLiteral("m_pWidgetPTZ"));
    m_pPtzControl = new PTZControlWidget(m_pWidgetPTZ);
    m_pPtzControl->setObjectName(QStringLiteral("m_pPtzControl"));
    m_pPtzControl->setMinimumWidth(200);
    // Both PTZ panels live on the same page; this one starts hidden, and Init sets the same start
    // state again.
    m_pPtzNewIPCControl = new previewPTZ(m_pWidgetPTZ);
    m_pPtzNewIPCControl->setObjectName(QStringLiteral("m_pPtzNewIPCControl"));
    m_pPtzNewIPCControl->setMinimumWidth(200);
    m_pPtzNewIPCControl->hide();
    // The order fixes the stack indexes: group 0, view 1, PTZ 2, the same order as the radio
    // buttons.
    m_pStackLeft->addWidget(m_pWidgetGroup);
    m_pStackLeft->addWidget(m_pWidgetView);
    m_pStackLeft->addWidget(m_pWidgetPTZ);

    m_pBtnShow = new QToolButton(this);
    m_pBtnShow->setObjectName(QStringLiteral("m_pBtnShow"));
    m_pBtnShow->setMaximumWidth(10);
    m_pBtnShow->setIconSize(QSize(16, 16));
    m_pBtnShow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    m_pStreamFrame = new QFrame(this);
    m_pStreamFrame->setObjectName(QStringLiteral("frame"));
    m_pStreamFrame->setMinimumHeight(60);
    m_pBtnMainStream = streamButton(m_pStreamFrame, "m_pBtnMainStream", "MainStream");
    m_pBtnSubStream = streamButton(m_pStreamFrame, "m_pBtnSubStream", "SubStream");
    m_pBtnMobileStream = streamButton(m_pStreamFrame, "m_pBtnMobileStream", "MobileStream");
    m_pStackRight = new QStackedWidget(this);
    m_pStackRight->setObjectName(QStringLiteral("m_pStackRight"));

    m_pControlBar = new QFrame(this);
    m_pControlBar->setObjectName(QStringLiteral("m_pControlBar"));
    m_pControlBar->setMinimumHeight(55);
    m_pBtnVolume = toolButton(m_pControlBar, "m_pBtnVolume");
    m_pBtnOpenAll = toolButton(m_pControlBar, "m_pBtnOpenAll");
    m_pBtnStopAll = toolButton(m_pControlBar, "m_pBtnStopAll");
    m_pBtnRBLight = toolButton(m_pControlBar, "m_pBtnRBLight");
    m_pBtnLight = toolButton(m_pControlBar, "m_pBtnLight");
    m_pBtnBuzzer = toolButton(m_pControlBar, "m_pBtnBuzzer");
    m_pBtnDevTalk = toolButton(m_pControlBar, "m_pBtnDevTalk");
    for (SSToolButton* b : {m_pBtnRBLight, m_pBtnLight, m_pBtnBuzzer})
        b->setCheckable(true);
    m_pComSwitch = new ZTXPComboBox(m_pControlBar);
    m_pComSwitch->setObjectName(QStringLiteral("m_pComSwitch"));
    m_pComSwitch->setMinimumSize(100, 32);
    m_pBtnAutoSwitchScreen = toolButton(m_pControlBar, "m_pBtnAutoSwitchScreen");
    m_pBtnPrve = toolButton(m_pControlBar, "m_pBtnPrve");
    m_pEditPage = new QLineEdit(m_pControlBar);
    m_pEditPage->setObjectName(QStringLiteral("m_pEditPage"));
    m_pEditPage->setFixedWidth(50);
    // Three characters at most, so a page above 999 cannot be typed.
    m_pEditPage->setMaxLength(3);
    m_pEditPage->setAlignment(Qt::AlignCenter);
    m_pLabPage = new QLabel(m_pControlBar);
    m_pLabPage->setObjectName(QStringLiteral("m_pLabPage"));
    m_pLabPage->setMinimumWidth(20);
    m_pBtnNext = toolButton(m_pControlBar, "m_pBtnNext");
    m_peasyMode = toolButton(m_pControlBar, "m_peasyMode");
    m_pComSwitchScale = new ZTXPComboBox(m_pControlBar);
    m_pComSwitchScale->setObjectName(QStringLiteral("m_pComSwitchScale"));
    m_pComSwitchScale->setMinimumSize(100, 32);
    // Init clears these and fills in the translated texts in the same order; the slot gets the
    // index, not the text, so the order must stay.
    m_pComSwitchScale->addItems({QStringLiteral("Stretch"), QStringLiteral("Original"), QStringLiteral("4:3"),
                                 QStringLiteral("16:9")});
    m_pBtnLayout = toolButton(m_pControlBar, "m_pBtnLayout");
    m_pBtnSaveView = toolButton(m_pControlBar, "m_pBtnSaveView");
    m_pBtnFullScreen = toolButton(m_pControlBar, "m_pBtnFullScreen");

    m_pvolControl = new QFrame(this);
    m_pvolControl->setObjectName(QStringLiteral("m_pvolControl"));
    m_pvolControl->setFixedHeight(32);
    m_volWid = new ZtVolumeWidget(m_pvolControl);
    m_volWid->setObjectName(QStringLiteral("m_volWid"));
    m_LightWid = new ZtVolumeWidget(m_pvolControl);
    m_LightWid->setObjectName(QStringLiteral("m_LightWid"));
    m_AudioAlarmWid = new ZtVolumeWidget(m_pvolControl);
    m_AudioAlarmWid->setObjectName(QStringLiteral("m_AudioAlarmWid"));
    for (ZtVolumeWidget* v : {m_volWid, m_LightWid, m_AudioAlarmWid}) {
        v->setFixedSize(250, 22);
        v->hide();
    }

    m_pShowFace = new QToolButton(this);
    m_pShowFace->setObjectName(QStringLiteral("m_pShowFace"));
    m_pShowFace->setMaximumWidth(10);
    m_pShowFace->setText(QStringLiteral("..."));
    m_pShowFace->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setWindowTitle(QStringLiteral("Form"));
}

// Places what CreateWidget made. Hidden widgets take no room in a layout, so applyLoginMode can
// hide parts afterwards and the rest closes the gap.
void ZTPreview::CreateLayout()
{
    auto* radios = new QHBoxLayout;
    radios->setContentsMargins(4, 4, 4, 4);
    radios->addWidget(m_pBtnGroup);
    radios->addWidget(m_pBtnView);
    radios->addWidget(m_pBtnPTZ);
    radios->addStretch();
    // The tree and the flat channel list take the same place: applyLoginMode hides the tree and
    // its filter in a device login, and the list otherwise.
    auto* groupBox = new QVBoxLayout(m_pWidgetGroup);
    groupBox->setContentsMargins(0, 0, 0, 0);
    groupBox->addWidget(m_FilterEdit);
    groupBox->addWidget(m_pGroupTree, 1);
    groupBox->addWidget(m_pListCh, 1);
    auto* viewBox = new QVBoxLayout(m_pWidgetView);
    viewBox->setContentsMargins(0, 0, 0, 0);
    viewBox->addWidget(m_pListView, 1);
    auto* ptzBox = new QVBoxLayout(m_pWidgetPTZ);
    ptzBox->setContentsMargins(0, 0, 0, 0);
    ptzBox->addWidget(m_pPtzControl, 1);
    ptzBox->addWidget(m_pPtzNewIPCControl, 1);
    auto* left = new QVBoxLayout(m_pLeftWidget);
    left->setContentsMargins(0, 0, 0, 0);
    left->addLayout(radios);
    left->addWidget(m_pStackLeft, 1);

    auto* streams = new QHBoxLayout(m_pStreamFrame);
    streams->addStretch();
    streams->addWidget(m_pBtnMainStream);
    streams->addWidget(m_pBtnSubStream);
    streams->addWidget(m_pBtnMobileStream);
    streams->addStretch();

    auto* bar = new QHBoxLayout(m_pControlBar);
    bar->setContentsMargins(6, 2, 6, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pBtnVolume, m_pBtnOpenAll, m_pBtnStopAll, m_pBtnRBLight,
                                                      m_pBtnLight, m_pBtnBuzzer, m_pBtnDevTalk, m_pComSwitch,
                                                      m_pBtnAutoSwitchScreen})
        bar->addWidget(w);
    // The two stretches of 1 keep the page controls between the left and right button groups and
    // share the free width equally.
    bar->addStretch(1);
    bar->addWidget(m_pBtnPrve);
    bar->addWidget(m_pEditPage);
    bar->addWidget(m_pLabPage);
    bar->addWidget(m_pBtnNext);
    bar->addStretch(1);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_peasyMode, m_pComSwitchScale, m_pBtnLayout, m_pBtnSaveView, m_pBtnFullScreen})
        bar->addWidget(w);

    auto* vol = new QHBoxLayout(m_pvolControl);
    vol->setContentsMargins(6, 0, 6, 0);
    vol->addWidget(m_volWid);
    vol->addWidget(m_LightWid);
    vol->addWidget(m_AudioAlarmWid);
    vol->addStretch();

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(m_pStreamFrame);
    right->addWidget(m_pStackRight, 1);
    right->addWidget(m_pControlBar);
    right->addWidget(m_pvolControl);

    // Panel and video side share the width 2 to 8. At 1375 pixels the two strips of 10 leave 1355,
    // about 271 for the panel and 1084 for the video.
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_pLeftWidget, 2);
    box->addWidget(m_pBtnShow);
    box->addLayout(right, 8);
    box->addWidget(m_pShowFace);
}

// hide marks each widget as explicitly hidden, so showing the page later does not bring it back;
// whoever wants one again has to show that widget itself.
void ZTPreview::applyLoginMode()
{
    if (devLogin()) {
        m_FilterEdit->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{m_pGroupTree, m_pBtnView, m_pBtnSaveView, m_pComSwitch,
                                                          m_pBtnAutoSwitchScreen, m_pComSwitchScale})
            w->hide();
    } else {
        m_pStreamFrame->hide();
        m_pListCh->hide();
        m_pBtnOpenAll->hide();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_pBtnLight, m_pBtnBuzzer, m_pBtnDevTalk, m_pBtnRBLight})
        w->hide();
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    // Missing settings work out differently in these two lines: the face strip is then hidden, the
    // easy mode button shown.
    m_pShowFace->setVisible(DeviceIteminfo::b_supportFaceAlarm && s && s->m_bAIEdition);
    m_peasyMode->setVisible(!(s && (s->isVanticEdition() || s->isAltLookEdition())));
}

// Fills the widgets with their data and makes the grid, the stream group and the view timer. It
// has to run before CreateConnection, which uses these pointers as they are.
void ZTPreview::Init()
{
    // Clearing and refilling moves the current index to -1 and then 0; OnSwitchScaleChange is not
    // connected yet, so neither change reaches it.
    m_pComSwitchScale->clear();
    m_pComSwitchScale->addItems(
        {LoadStringFromID(885), LoadStringFromID(886), QStringLiteral("4:3"), QStringLiteral("16:9")});
    m_pBtnLight->setIconSize(QSize(48, 48));

    // d is null outside a device login and may be null in one; the tests below allow for that, and
    // in a device login the mobile stream button is then hidden.
    DeviceIteminfo* d = devLogin() ? Model_ServiceLocator::getDevForDevLogin() : nullptr;
    if (devLogin()) {
        ZTDevParamWrap* w = d ? d->m_pParamWrap : nullptr;
        if (d) {
            connect(d, &DeviceIteminfo::setRelayModeStream, this, &ZTPreview::onRelayModeStream);
            connect(d, &DeviceIteminfo::updateFloodLightBtnStatus, this, &ZTPreview::OnUpdateFloodLightBtnStaus);
        }
        const bool digital = d && IsDigtalDev(d->m_DevType, unsigned(d->m_ChannelNum), unsigned(d->m_AnalogNum));
        // The mobile button stays only for a digital device that is not wireless; an IPC device
        // must also support the mobile stream on channel 0. digital implies that d is not null,
        // which is why d can be used after it.
        if (!digital || (d->isIPCDevice() && !(w && w->isSupportMobileStream(0))) || (w && w->isWirelessDev()))
            m_pBtnMobileStream->hide();
        if (w && w->isUseHDAndSD()) {
            m_pBtnMainStream->setText(QStringLiteral("HD"));
            m_pBtnSubStream->setText(QStringLiteral("SD"));
        } else {
            m_pBtnMainStream->setText(LoadStringFromID(839));
            m_pBtnSubStream->setText(LoadStringFromID(840));
        }
        m_pBtnMobileStream->setText(LoadStringFromID(884));
        if (variantEdition()) {
            if (w && w->isWirelessDev())
                m_pBtnOpenAll->hide();
            // The exempt models lose all three stream buttons; a relayed device keeps its buttons,
            // but with the main stream disabled.
            if (isExemptModel(d, 0) || isExemptModel(d, 1)) {
                m_pBtnMainStream->hide();
                m_pBtnSubStream->hide();
                m_pBtnMobileStream->hide();
            } else if (isRelayed(d)) {
                m_pBtnMainStream->setEnabled(false);
            }
        }
    } else if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        // The tree shows the group model through a proxy, so the filtering and sorting on this
        // page leave the model itself as it is.
        m_pProxy = new ztTreeModelProxy(true, this);
        m_pProxy->setRexType(1);
        m_pProxy->setDynamicSortFilter(true);
        m_pProxy->setSourceModel(tree);
        m_pGroupTree->setModel(m_pProxy);
        m_pGroupTree->setProxyModel(m_pProxy);
        m_pGroupTree->setItemDelegate(new ZTPreviewModelDelege(m_pGroupTree));
        m_pGroupTree->setFocusPolicy(Qt::NoFocus);
    }

    m_layoutCounts = layoutWindowCounts(devLogin(), variantEdition());

    m_pStreamGroup = new QButtonGroup(this);
    m_pStreamGroup->setExclusive(true);
    // The ids are the stream types: 0 main, 1 sub, 2 mobile. CreateConnection fetches the buttons
    // by these ids and passes them to onStreamButtonClicked, so both places must change together.
    m_pStreamGroup->addButton(m_pBtnMainStream, 0);
    m_pStreamGroup->addButton(m_pBtnSubStream, 1);
    m_pStreamGroup->addButton(m_pBtnMobileStream, 2);
    // The shared name replaces the single ones from streamButton, so from here on a search by the
    // old names finds none of them.
    for (QToolButton* b : {m_pBtnMainStream, m_pBtnSubStream, m_pBtnMobileStream})
        b->setObjectName(QStringLiteral("streamBtn"));

    fillTourBox();

    setAcceptDrops(true);
    // CreateConnection and later calls such as setWindStick and closeScreen use the grid without a
    // null check, so it must be made here in any login mode.
    m_pVideoScreen = new ZTVideoScreen(m_pStackRight);
    m_pVideoScreen->setObjectName(QStringLiteral("m_pVideoScreen"));
    m_pStackRight->addWidget(m_pVideoScreen);
    // Starts the grid with the manager's layout 1; when the manager or that layout is missing, the
    // grid keeps the layout it was made with.
    if (ZTVideoScreenLayoutManager* manager = ZTVideoScreenLayoutManager::instance())
        if (ZTVideoScreenLayout* layout = manager->getLayout(1))
            m_pVideoScreen->setLayout(*layout);

    // Created without an interval or a start; CreateConnection ties its timeout to OnTimeOut.
    m_pViewTimer = new QTimer(this);
    m_pViewTimer->setObjectName(QStringLiteral("viewTimer"));
    // Keeps letters out and does not accept 0 as a page. The upper bound plays no part in typing,
    // because the field holds only three characters.
    m_pEditPage->setValidator(new QIntValidator(1, 666666666, m_pEditPage));

    m_volWid->hide();
    m_LightWid->init(1);
    m_AudioAlarmWid->init(2);
    m_LightWid->hide();
    m_AudioAlarmWid->hide();

    chooseStartStream();
    m_pPtzControl->show();
    m_pPtzNewIPCControl->hide();
}

// Takes images and tips from one table. Kind 7 goes with the buttons that CreateWidget made
// checkable (light, buzzer and red-blue light) and 6 with the rest, so a button made checkable
// there needs its row changed here.
void ZTPreview::SetStyle()
{
    struct Strip {
        SSToolButton* button;
        int tip;
        const char* image;
        int kind;
    };
    const Strip strips[] = {
        {m_pBtnVolume, 256, "preview/sound_off", 6},
        {m_pBtnOpenAll, 1049, "preview/PlayAll", 6},
        {m_pBtnStopAll, 1050, devLogin() ? "preview/StopAll" : "preview/stop", 6},
        {m_pBtnLight, 863, "preview/Light", 7},
        {m_pBtnBuzzer, 1051, "preview/Buzzer", 7},
        {m_pBtnAutoSwitchScreen, 880, "preview/auto-switch-screen", 6},
        {m_pBtnPrve, 1052, "preview/action_back", 6},
        {m_pBtnNext, 1053, "preview/action_forward", 6},
        {m_pBtnLayout, 1054, "preview/Clip", 6},
        {m_pBtnSaveView, 1055, "preview/SaveView", 6},
        {m_pBtnFullScreen, 99, "preview/Full", 6},
        {m_peasyMode, 1438, "preview/AlarmIcon", 6},
        {m_pBtnRBLight, 0, "preview/RB_Light", 7},
        {m_pBtnDevTalk, 0, "preview/DevTalkOff", 6},
    };
    for (const Strip& s : strips) {
        setStrip(s.button, QLatin1String(s.image), s.kind);
        // With a tip of 0 no string is looked up: the red-blue light gets its fixed text below,
        // and device talk gets none here.
        if (s.tip)
            s.button->setToolTip(LoadStringFromID(s.tip));
    }
    m_pBtnRBLight->setToolTip(QStringLiteral("Red-blue light"));
    m_pBtnVolume->setEnabled(false);
    m_pShowFace->setIcon(QIcon(ResFun::GetSvgResUrlByName(QStringLiteral("preview/showFace"), true)));
    m_pBtnShow->setIcon(QIcon(ResFun::GetSvgResUrlByName(QStringLiteral("preview/hide"), true)));
    // Both strips take one shared name in place of the ones from CreateWidget; a search for an
    // object named m_pShowFace or m_pBtnShow finds nothing after this.
    m_pShowFace->setObjectName(QStringLiteral("showorhide"));
    m_pBtnShow->setObjectName(QStringLiteral("showorhide"));
    m_pShowFace->setStyleSheet(QStringLiteral("background-color: rgb(149, 165, 185); border:0px;"));
    m_pBtnShow->setStyleSheet(QStringLiteral("background-color: rgb(166, 191, 205); border:0px;"));
    m_pBtnGroup->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/ChannelTree"), true)));
    m_pBtnView->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/ViewList"), true)));
    m_pBtnPTZ->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/PTZ"), true)));
}

void ZTPreview::translateLanguage()
{
    m_pBtnGroup->setToolTip(LoadStringFromID(5550));
    m_pBtnView->setToolTip(LoadStringFromID(5551));
    m_pBtnPTZ->setToolTip(LoadStringFromID(5552));
    m_pShowFace->setToolTip(LoadStringFromID(5553));
}

// Ties the page together once its objects exist: the side panels, the bar and the tree send
// requests to slots of the page, and the grid answers with signals that update the bar. A second
// call would connect the slots twice, so the constructor calls it once.
void ZTPreview::CreateConnection()
{
    connect(m_pBtnShow, &QToolButton::clicked, this, &ZTPreview::OnBtnShowOrHide);
    connect(m_pBtnLayout, &QToolButton::clicked, this, &ZTPreview::showLayoutMenu);
    connect(m_pLayoutMenu, &ZTVideoScreenLayoutMenu::currentIndexChanged, this, &ZTPreview::switchScreenLayout);
    connect(m_pBtnFullScreen, &QToolButton::clicked, m_pVideoScreen, &ZTVideoScreen::dofullOrRestoreScreen);
    // clicked comes from the user or from click(), not from setChecked; code that only checks a
    // radio button does not run this slot.
    for (QRadioButton* b : {m_pBtnGroup, m_pBtnView, m_pBtnPTZ})
        connect(b, &QRadioButton::clicked, this, &ZTPreview::OnLeftCurWidgetChange);
    connect(m_pBtnOpenAll, &QToolButton::clicked, this, &ZTPreview::doOpenAllClicked);
    connect(m_pBtnStopAll, &QToolButton::clicked, this, &ZTPreview::onStopAllClicked);
    // The grid's own stop request goes through the button, so it runs the same slot as a click,
    // and then adds a success message.
    connect(m_pVideoScreen, &ZTVideoScreen::stopAllPreviewClicked, this, [this] {
        m_pBtnStopAll->click();
        Msg().success(LoadStringFromID(1462));
    });
    connect(m_pBtnVolume, &QToolButton::clicked, this, &ZTPreview::doSoundButtonClicked);
    // QOverload picks the int form of the signal, which the combo box also offers with a text.
    connect(m_pComSwitchScale, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZTPreview::OnSwitchScaleChange);
    // The page buttons go straight to the grid; the new number comes back through
    // updatePageInfoRequest below.
    connect(m_pBtnNext, &QToolButton::clicked, m_pVideoScreen, &ZTVideoScreen::nextScreenPage);
    connect(m_pBtnPrve, &QToolButton::clicked, m_pVideoScreen, &ZTVideoScreen::lastScreenPage);
    connect(m_pGroupTree, &QAbstractItemView::clicked, this, &ZTPreview::syncCurrentVideo);
    connect(m_pGroupTree, &QAbstractItemView::doubleClicked, this, &ZTPreview::OnTreeItemDbClick);
    connect(m_pGroupTree->m_pMainStreamAll, &QAction::triggered, this, &ZTPreview::mainStreamAll);
    connect(m_pGroupTree->m_pSubStreamAll, &QAction::triggered, this, &ZTPreview::subStreamAll);
    connect(m_pGroupTree->m_pOpenAll, &QAction::triggered, this, &ZTPreview::openAllChannel);
    connect(m_pGroupTree->m_pCloseAll, &QAction::triggered, this, &ZTPreview::closeAllChannel);
    connect(m_pGroupTree->m_pPlayback, &QAction::triggered, this, &ZTPreview::OnPlayback);
    // triggered carries a checked flag; the lambdas drop it so that it is not taken as an argument
    // of the stream calls.
    connect(m_pGroupTree->m_pMainStream, &QAction::triggered, this, [this] { mainStream(); });
    connect(m_pGroupTree->m_pSubStream, &QAction::triggered, this, [this] { subStream(); });
    connect(m_pGroupTree->m_pMobileStream, &QAction::triggered, this, [this] { mobileStream(); });
    connect(m_pListCh->m_pMainStream, &QAction::triggered, this, [this] { mainStream(); });
    connect(m_pListCh->m_pSubStream, &QAction::triggered, this, [this] { subStream(); });
    connect(m_pListCh->m_pMobileStream, &QAction::triggered, this, [this] { mobileStream(); });
    connect(m_pListCh, &QListWidget::itemDoubleClicked, this, &ZTPreview::OnChListItemDbClick);
    connect(m_pListCh, &QListWidget::itemClicked, this, &ZTPreview::OnChListItemClick);
    connect(m_pBtnAutoSwitchScreen, &QToolButton::clicked, this, &ZTPreview::OnSwitchBtnClick);
    // type is captured by value, so each button keeps its own id after the loop has moved on.
    for (int type = 0; type < 3; ++type)
        connect(m_pStreamGroup->button(type), &QAbstractButton::clicked, this,
                [this, type] { onStreamButtonClicked(type); });
    if (devLogin())
        if (DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin()) {
            connect(d, &DeviceIteminfo::openPreviewForDevLogin, this, &ZTPreview::onOpenPreviewForDevLogin);
            // Logged in before this page was made (an HTTP API device reports
            // its channels once): they open when the page shows.
            m_bLoginOpenPending = d->m_LinkState == 0;
        }
    connect(m_pShowFace, &QToolButton::clicked, this, &ZTPreview::onShowFaceClicked);
    connect(m_pVideoScreen, &ZTVideoScreen::UpdataStrip, this, &ZTPreview::onUpdataStrip);
    // The message helper and, further down, the cruise plans may be null; their signals then stay
    // unconnected for the life of the page.
    if (Model_MsgHelper* helper = Model_ServiceLocator::getMsgHelper())
        connect(helper, &Model_MsgHelper::showFaceAlarm, this, &ZTPreview::onFaceAlarmShown);
    connect(m_pSearchAction, &QAction::triggered, this, &ZTPreview::SearchFilter);
    connect(this, &ZTPreview::sendPTZJSonDataRes, this,
            [](bool ok) { ok ? Msg().success(LoadStringFromID(225)) : Msg().error(LoadStringFromID(1171)); });
    connect(m_pVideoScreen, &ZTVideoScreen::curVideoStatusChanged, this, &ZTPreview::doCurVideoStatusChanged);
    connect(m_pVideoScreen, &ZTVideoScreen::updateStreamBtnStatusReq, this, &ZTPreview::UpdateStreamBtnStatusRsp);
    connect(m_pVideoScreen, &ZTVideoScreen::channelStreamRequest, this,
            [this](ztChannelData* channel, int type) { setChannelStream(channel, type, true); });
    // Setting index 0 runs OnSwitchScaleChange through the signal, but only when another entry was
    // current.
    connect(m_pVideoScreen, &ZTVideoScreen::RestoreSwitchScaleScreen, this,
            [this] { m_pComSwitchScale->setCurrentIndex(0); });
    // The grid counts pages from 0 and the field from 1: page 0 of 4 shows as 1 and /4.
    connect(m_pVideoScreen, &ZTVideoScreen::updatePageInfoRequest, this, [this](int page, int count) {
        m_pEditPage->setText(QString::number(page + 1));
        m_pLabPage->setText(QStringLiteral("/%1").arg(count));
    });
    connect(m_pVideoScreen, &ZTVideoScreen::ChangeScreenLayoutRequest, this, &ZTPreview::onChangeScreenLayoutRequest);
    connect(m_pVideoScreen, &ZTVideoScreen::changeCurLayoutIndex, this, [this](int index) { m_nCurLayout = index; });
    connect(m_pVideoScreen, &ZTVideoScreen::syncGroupTreeRequest, this, &ZTPreview::onSyncGroupTreeRequest);
    connect(m_pVideoScreen, &ZTVideoScreen::syncChannelReq, this, &ZTPreview::onSyncChannelReq);
    connect(m_pVideoScreen, &ZTVideoScreen::updateDevStalkStatus, this,
            [this] { m_pBtnDevTalk->setEnabled(PreviewVideo::m_nOpenTalk <= 0); });
    connect(m_pVideoScreen, &ZTVideoScreen::updata4kStreamType, this, &ZTPreview::onUpdata4kStreamType);
    connect(m_pVideoScreen, &ZTVideoScreen::sendHideFinished, this, &ZTPreview::onHideFinished);
    connect(m_pVideoScreen, &ZTVideoScreen::ActivatePreview, this, [this] { window()->activateWindow(); });
    connect(m_pViewTimer, &QTimer::timeout, this, &ZTPreview::OnTimeOut);
    connect(m_volWid, &ZtVolumeWidget::setVolumeReq, this, &ZTPreview::setVolumeResp);
    connect(m_volWid, &ZtVolumeWidget::SoundControlReq, this, &ZTPreview::setSoundResp);
    connect(m_LightWid, &ZtVolumeWidget::setVolumeReq, this, &ZTPreview::setLightValueResp);
    connect(m_LightWid, &ZtVolumeWidget::SoundControlReq, this, &ZTPreview::setLightResp);
    connect(m_AudioAlarmWid, &ZtVolumeWidget::setVolumeReq, this, &ZTPreview::setAudioAlarmValueResp);
    connect(m_AudioAlarmWid, &ZtVolumeWidget::SoundControlReq, this, &ZTPreview::setAudioAlarmResp);
    connect(m_pListView, &previewtreelist::openview, this, &ZTPreview::openViewDbClick);
    connect(m_pBtnSaveView, &QToolButton::clicked, this, &ZTPreview::OnAddViewClicked);
    connect(m_pBtnLight, &QToolButton::clicked, this, &ZTPreview::OnLightOrBuzzerBtnClick);
    connect(m_pBtnBuzzer, &QToolButton::clicked, this, &ZTPreview::OnLightOrBuzzerBtnClick);
    connect(m_pBtnRBLight, &QToolButton::clicked, this, &ZTPreview::onBtnRBLightClicked);
    // The device is looked up at each click, so no pointer is held here and a missing device makes
    // the click do nothing.
    connect(m_pBtnDevTalk, &QToolButton::clicked, this, [this] {
        if (DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin())
            openDevTalkForDev(d);
    });
    connect(m_pGroupTree->m_pDevTalk, &QAction::triggered, this, &ZTPreview::onTreeDevTalk);
    connect(m_pGroupTree->m_pUsbControl, &QAction::triggered, this, &ZTPreview::devUSBControl);
    // The tree's entry asks the device itself; a second connection here
    // would ask twice.
    connect(this, &ZTPreview::ParsePTZJsonData, this, &ZTPreview::onPTZJsonData);
    connect(m_pPtzNewIPCControl, &previewPTZ::getPTZstat, this, &ZTPreview::delWithPtzStat);
    // Both PTZ panels report to the same slots, so a change in ptzNormalRes or setPTZJsonSlot
    // affects m_pPtzControl and m_pPtzNewIPCControl alike.
    connect(m_pPtzControl, &PTZControlWidget::ptzNormalCtrl, this, &ZTPreview::ptzNormalRes);
    connect(m_pPtzNewIPCControl, &previewPTZ::NewptzNormalCtrl, this, &ZTPreview::ptzNormalRes);
    connect(m_pPtzControl, &PTZControlWidget::ptzPresetCtrlReq, this, &ZTPreview::ptzPresetRes);
    connect(m_pPtzControl, &PTZControlWidget::ptzCruiseCtrl, this, &ZTPreview::ptzCruiseRes);
    connect(m_pPtzControl, &PTZControlWidget::setPtzUtcProtocol, this, &ZTPreview::ptzUtcProtocol);
    connect(m_pPtzControl, &PTZControlWidget::setPTZJsonData, this, &ZTPreview::setPTZJsonSlot);
    connect(m_pPtzNewIPCControl, &previewPTZ::setPTZJsonData, this, &ZTPreview::setPTZJsonSlot);
    connect(m_pPtzNewIPCControl, &previewPTZ::setPTZconSig, this, &ZTPreview::setPTZconSlot);
    if (ZTCruisePlans* plans = Model_ServiceLocator::getCruisePlans())
        connect(plans, &ZTCruisePlans::planOPReq, this, &ZTPreview::OnPlanOPRsp);
    connect(m_peasyMode, &QToolButton::clicked, this, &ZTPreview::onEasyModeClicked);
}

QToolButton* ZTPreview::layoutButton() const
{
    return m_pBtnLayout;
}

// Keeps the flag and hands it to the control bar manager, whose VideoControlbarUp starts the pin
// timer for true and false alike, so a bar that is shown goes down soon after.
void ZTPreview::setWindStick(bool stick)
{
    m_bWindStick = stick;
    if (VideoControlBarManager* bar = m_pVideoScreen->controlBarManager())
        bar->VideoControlbarUp(stick);
}

// Closes the grid only while it has no parent and so is a window of its own; inside the page it
// stays open.
void ZTPreview::closeScreen()
{
    if (!m_pVideoScreen->parentWidget())
        m_pVideoScreen->close();
}

int ZTPreview::getFaceWidgetXPos() const
{
    return m_pVideoScreen->getFaceAlarmWidgetxPos();
}

// Only the flat channel list takes the names from here; the group tree is not touched.
void ZTPreview::updataListChnName(const QList<ztChannelData*>& channels)
{
    m_pListCh->updataChannelName(channels);
}
