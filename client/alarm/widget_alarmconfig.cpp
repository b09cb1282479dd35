/*
 * Lets the operator set per channel what each alarm type triggers, and sends the matching push
 * subscription to the device. A click in the tree picks the current channel and loads its stored
 * rows into the switches; a save writes the switches back into the rows, stores them and pushes. A
 * copy, or a save for a whole device, spreads the current channel's rows over the channels marked
 * in the tree. The current channel, the device-wide flag and the push lists carry the state
 * between these steps.
 */
#include "widget_alarmconfig.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "waitingdialog.h"
#include "ztalarmconfigdelege.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztcopyalarmconfig.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztfacealarmconfigmodel.h"
#include "ztfacealarmdelegate.h"
#include "ztswitchcontrol.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// Alarm type of each tab, indexed by Tab: PirTab is 3 and gives 8, OfflineTab is 5 and gives 17.
// Rows are looked up by these types, so the order here, in Tab and in kTabTitles must stay the
// same.
const int Widget_AlarmConfig::kTabTypes[Widget_AlarmConfig::kTabs] = {0, 1, 2, 8, 4, 17};

namespace {

enum Tab { MotionTab, IoTab, VideoLossTab, PirTab, SmartTab, OfflineTab };
constexpr int kTabTitles[Widget_AlarmConfig::kTabs] = {758, 759, 803, 760, 110, 7506};
// In the switch order capture, record, popup, sound, which showRow and SaveCurConfig also use for
// the row's fields.
constexpr int kSwitchTexts[Widget_AlarmConfig::kSwitches] = {505, 506, 507, 508};
// The index is the sub-kind's bit in IntelligentBit, as it is for the boxes in m_subKinds.
constexpr int kSubKindTexts[] = {186, 120, 250, 179, 83, 688};
// Six sub-kinds, bits 0 to 5: 1 + 2 + 4 + 8 + 16 + 32 = 63. A seventh box would need this value
// changed too.
constexpr int kAllBits = 63;
// Our own messages.
constexpr int kMsgOfflineDevice = 7504;
constexpr int kMsgTargetWithoutRows = 7505;
constexpr int kFaceTabTitle = 9450;

// These tabs get a single switch, so their m_switches entries for capture, record and popup hold
// no control; loops over the switches test for null because of that.
bool soundOnly(int tab)
{
    return tab == VideoLossTab || tab == OfflineTab;
}

// One trigger of the four is enough for setNorloPush to switch a channel's flag on.
bool triggered(const ZTChannelAlarmConfig* r)
{
    return r->TriggerCapture || r->TriggerRecord || r->TriggerSound || r->TriggerPopup;
}

// The channel nodes of the tree in the model's order.
void channelsInOrder(const QAbstractItemModel* model, const QModelIndex& parent, QList<ztChannelData*>& out)
{
    // Goes depth first, a node before its children. The model has to be the tree itself and not
    // its proxy, because internalPointer is read as a ztItemData.
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        auto* node = static_cast<ztItemData*>(i.internalPointer());
        if (node && node->getTreeItemType() == 3)
            out << static_cast<ztChannelData*>(node);
        channelsInOrder(model, i, out);
    }
}

} // namespace

Widget_AlarmConfig::Widget_AlarmConfig(QWidget* parent) : QFrame(parent)
{
    // The order matters: later steps use the widgets made first, InitText counts on the order in
    // which the labels were created, and the signals are connected last so that setting the
    // initial state runs no slot.
    CreateWidget();
    CreateLayout();
    Init();
    InitText();
    CreateConnect();
}

Widget_AlarmConfig::~Widget_AlarmConfig()
{
    // Ends a waiting dialog that a save left open, since StopWaitreq can no longer reach this
    // page.
    stopWaitForDialg();
}

void Widget_AlarmConfig::CreateWidget()
{
    m_FilterEdit = new QLineEdit(this);
    m_FilterEdit->setObjectName(QStringLiteral("m_FilterEdit"));
    m_pTreeView = new ZtTreeView(this);
    m_pTreeView->setObjectName(QStringLiteral("m_pTreeView"));
    m_pTabWidget = new QTabWidget(this);
    m_pTabWidget->setObjectName(QStringLiteral("tabAlarmWidget"));
    for (int tab = 0; tab < kTabs; ++tab) {
        auto* page = new QWidget(m_pTabWidget);
        page->setObjectName(QStringLiteral("alarmTab%1").arg(tab + 1));
        auto* grid = new QGridLayout(page);
        if (soundOnly(tab)) {
            auto* label = new QLabel(page);
            label->setMinimumSize(82, 23);
            auto* sw = new ZTSwitchControl(page);
            sw->setMinimumSize(81, 23);
            sw->setObjectName(QStringLiteral("switch%1_%2").arg(tab + 1).arg(int(Sound)));
            auto* row = new QHBoxLayout;
            row->addWidget(label);
            row->addWidget(sw);
            row->addStretch();
            grid->addLayout(row, 0, 0);
            grid->setRowStretch(1, 1);
            m_switches[tab][Sound] = sw;
            m_switchLabels << label;
        } else {
            for (int s = 0; s < kSwitches; ++s) {
                auto* label = new QLabel(page);
                auto* sw = new ZTSwitchControl(page);
                sw->setMinimumSize(75, 20);
                sw->setObjectName(QStringLiteral("switch%1_%2").arg(tab + 1).arg(s));
                grid->addWidget(label, s, 0);
                grid->addWidget(sw, s, 1);
                m_switches[tab][s] = sw;
                m_switchLabels << label;
            }
            grid->setColumnStretch(2, 1);
            int nextRow = kSwitches;
            if (tab == SmartTab) {
                auto* kinds = new QGridLayout;
                m_pAllBox = new QCheckBox(page);
                m_pAllBox->setObjectName(QStringLiteral("HeadercheckBox"));
                auto* allLabel = new QLabel(page);
                // The label of the "All" box goes in first, so the label of bit b is at index b +
                // 1, as InitText expects.
                m_subKindLabels << allLabel;
                kinds->addWidget(allLabel, 0, 0);
                kinds->addWidget(m_pAllBox, 0, 1);
                for (int b = 0; b < 6; ++b) {
                    auto* box = new QCheckBox(page);
                    box->setObjectName(QStringLiteral("HeadercheckBox"));
                    box->setProperty("bit", b);
                    auto* label = new QLabel(page);
                    // "All", PID, LCD, SOD on the first row; PD, FD, CC under PID, LCD, SOD.
                    const int row = b < 3 ? 0 : 1, col = 2 + (b % 3) * 2;
                    // For bit 4 this is row 1 and column 2 + 1 * 2 = 4, with the box in column 5.
                    // Columns 0 and 1 belong to "All" and the last box lands in column 7, so
                    // column 8 takes the spare width.
                    kinds->addWidget(label, row, col);
                    kinds->addWidget(box, row, col + 1);
                    m_subKinds << box;
                    m_subKindLabels << label;
                }
                kinds->setColumnStretch(8, 1);
                grid->addLayout(kinds, nextRow++, 0, 1, 3);
            }
            grid->setRowStretch(nextRow, 1);
        }
        // Titles stay empty until InitText. The page index has to equal the Tab value, so the
        // pages are added in loop order and the face page after them.
        m_pTabWidget->addTab(page, QString());
    }
    // The face groups of a device on our own protocol, for the shown channel.
    auto* facePage = new QWidget(m_pTabWidget);
    facePage->setObjectName(QStringLiteral("alarmTab%1").arg(kFaceTab + 1));
    auto* faceLayout = new QVBoxLayout(facePage);
    m_pFaceTable = new QTableView(facePage);
    m_pFaceTable->setObjectName(QStringLiteral("faceGroupTable"));
    m_pFaceModel = new ztFaceAlarmConfigmodel(this);
    m_pFaceTable->setModel(m_pFaceModel);
    static_assert(ztFaceAlarmDelegate::kSwitchRole == ztFaceAlarmConfigmodel::ChannelBitRole,
                  "the switch shows and flips the channel's bit");
    m_pFaceTable->setItemDelegate(new ztFaceAlarmDelegate(m_pFaceTable));
    m_pFaceTable->verticalHeader()->hide();
    m_pFaceTable->setColumnWidth(0, 350);
    m_pFaceTable->setColumnWidth(1, 350);
    m_pFaceTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_pFaceTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    faceLayout->addWidget(m_pFaceTable);
    m_pTabWidget->addTab(facePage, QString());

    m_pBtnRefresh = new QPushButton(this);
    m_pBtnCopy = new QPushButton(this);
    m_pBtnSave = new QPushButton(this);
    for (QPushButton* b : {m_pBtnRefresh, m_pBtnCopy, m_pBtnSave})
        b->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnRefresh->setMinimumHeight(30);
    m_pBtnCopy->setFixedHeight(30);
    m_pBtnSave->setFixedHeight(30);
}

void Widget_AlarmConfig::CreateLayout()
{
    auto* grid = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(m_FilterEdit);
    left->addWidget(m_pTreeView, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_pTabWidget, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pBtnRefresh);
    buttons->addWidget(m_pBtnCopy);
    buttons->addWidget(m_pBtnSave);
    right->addLayout(buttons);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(1, 1);
}

void Widget_AlarmConfig::Init()
{
    m_FilterEdit->setClearButtonEnabled(true);
    m_pSearchAction = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true,
                                                                   QStringLiteral("svg"))),
                                  QString(), m_FilterEdit);
    m_pSearchAction->setObjectName(QStringLiteral("searchAction"));
    m_FilterEdit->addAction(m_pSearchAction, QLineEdit::TrailingPosition);

    // Room for a channel's name under its recorder ("Analog 4_Recorder 1"
    // was cut at 210 pixels).
    m_pTreeView->setFixedWidth(260);
    m_pTreeView->setFocusPolicy(Qt::NoFocus);
    m_pTreeView->setIconSize(QSize(25, 25));
    m_pTreeView->header()->hide();
    m_pTreeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pTreeView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pTreeView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pTreeView->setChannelDragEnabled(false);
    // Without a tree model no proxy is made; the click handler and the search both return early on
    // a null m_pProxy.
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        m_pProxy = new ztTreeModelProxy(true, this);
        m_pProxy->setRexType(1);
        m_pProxy->setDynamicSortFilter(true);
        m_pProxy->setSourceModel(tree);
        m_pProxy->update();
        m_pProxy->sortAToZ();
        m_pTreeView->setModel(m_pProxy);
        m_pTreeView->setProxyModel(m_pProxy);
    }

    m_pAllBox->setTristate(true);
    m_pAllBox->setCheckState(Qt::Unchecked);
    for (QCheckBox* b : qAsConst(m_subKinds))
        b->setChecked(false);
    // Requests the subscriptions early: setNorloPush works from m_PushSubscribe and returns at
    // once while that is empty.
    getAllNorloPush();
}

void Widget_AlarmConfig::InitText()
{
    const QString on = ResFun::GetPngResUrlByName(QStringLiteral("common/switch_on"), true);
    const QString off = ResFun::GetPngResUrlByName(QStringLiteral("common/switch_off"), true);
    // Runs over m_switchLabels in the order CreateWidget filled it, one label per existing switch,
    // tab by tab. It may advance only for a switch that exists; counting four for a sound-only tab
    // would shift the texts after it by three.
    int label = 0;
    for (int tab = 0; tab < kTabs; ++tab) {
        m_pTabWidget->setTabText(tab, LoadStringFromID(kTabTitles[tab]));
        for (int s = 0; s < kSwitches; ++s) {
            if (!m_switches[tab][s])
                continue;
            m_switches[tab][s]->setImage(on, off);
            m_switchLabels.at(label++)->setText(LoadStringFromID(kSwitchTexts[s]));
        }
    }
    m_pTabWidget->setTabText(kFaceTab, LoadStringFromID(kFaceTabTitle));
    m_subKindLabels.at(0)->setText(LoadStringFromID(14));
    for (int b = 0; b < 6; ++b)
        m_subKindLabels.at(b + 1)->setText(LoadStringFromID(kSubKindTexts[b]));
    m_FilterEdit->setPlaceholderText(LoadStringFromID(764));
    m_pBtnRefresh->setText(LoadStringFromID(1342));
    m_pBtnCopy->setText(LoadStringFromID(756));
    m_pBtnSave->setText(LoadStringFromID(757));
    m_pTabWidget->setCurrentIndex(0);
    // Editing, copying and saving stay off until a click has loaded the rows of a channel.
    setEditable(false);
    m_bDeviceWide = false;
    m_pCurChannel = nullptr;
}

void Widget_AlarmConfig::CreateConnect()
{
    connect(m_pTreeView, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { clickTreeItemRes(i); });
    connect(m_pBtnSave, &QPushButton::clicked, this, &Widget_AlarmConfig::SaveAlarmConfig);
    connect(&m_store, &ztChannelAlarm::StopWaitreq, this, &Widget_AlarmConfig::stopWaitForDialg);
    connect(m_pBtnCopy, &QPushButton::clicked, this, &Widget_AlarmConfig::CopyChannelConfig);
    // An update of the tree replays the click on the current node and so reloads the switches. The
    // quiet flag keeps an offline device from raising a message box when nobody clicked.
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        connect(tree, &ztTreeModel::UpdataConfig, this,
                [this] { clickTreeItemRes(m_pTreeView->currentIndex(), true); });
    // The boxes are wired through clicked, which setChecked does not emit. With toggled or
    // stateChanged, filling the boxes from a row would run these slots as well, and SelectAll and
    // checkedSingle could set each other off.
    connect(m_pAllBox, &QCheckBox::clicked, this, &Widget_AlarmConfig::SelectAll);
    for (QCheckBox* b : qAsConst(m_subKinds))
        connect(b, &QCheckBox::clicked, this, &Widget_AlarmConfig::checkedSingle);
    connect(m_pSearchAction, &QAction::triggered, this, &Widget_AlarmConfig::SearchFilter);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, &Widget_AlarmConfig::getAllNorloPush);
}

void Widget_AlarmConfig::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    QColor c(245, 247, 248);
    if (ZTAppSettings* s = Model_ServiceLocator::getSettings()) {
        if (s->m_bLocalRecordBackground1)
            c = QColor(119, 119, 119);
        else if (s->m_bLocalRecordBackground2)
            c = QColor(185, 185, 185);
    }
    // The fill comes before the frame is painted, as it would otherwise cover the frame.
    p.fillRect(rect(), c);
    QFrame::paintEvent(event);
}

void Widget_AlarmConfig::setEditable(bool on)
{
    m_pTabWidget->setEnabled(on);
    m_pBtnCopy->setEnabled(on);
    m_pBtnSave->setEnabled(on);
}

void Widget_AlarmConfig::enableTab(int tab, bool on)
{
    m_pTabWidget->setTabEnabled(tab, on);
    for (ZTSwitchControl* sw : m_switches[tab])
        if (sw)
            sw->setEnabled(on);
    if (tab == SmartTab) {
        m_pAllBox->setEnabled(on);
        for (QCheckBox* b : qAsConst(m_subKinds))
            b->setEnabled(on);
    }
}

void Widget_AlarmConfig::InitSwitchStatus()
{
    // The offline sound switch is the one that defaults to on; the other switches go off.
    for (int tab = 0; tab < kTabs; ++tab)
        for (ZTSwitchControl* sw : m_switches[tab])
            if (sw)
                sw->setChecked(tab == OfflineTab, false);
    m_pAllBox->setCheckState(Qt::Unchecked);
    for (QCheckBox* b : qAsConst(m_subKinds))
        b->setChecked(false);
}

// Searches depth first: a child that is no channel is searched to its end before its next sibling
// is looked at. A null child is caught by the test at the top of the recursive call, and null
// comes back when there is no channel below.
ztChannelData* Widget_AlarmConfig::firstChannelBelow(ztItemData* node)
{
    if (!node)
        return nullptr;
    for (int i = 0; i < node->childCount(); ++i) {
        ztItemData* child = node->childAt(i);
        if (child && child->getTreeItemType() == 3)
            return static_cast<ztChannelData*>(child);
        if (ztChannelData* below = firstChannelBelow(child))
            return below;
    }
    return nullptr;
}

void Widget_AlarmConfig::showRow(int tab, const ZTChannelAlarmConfig* row)
{
    if (!row)
        return;
    // Must follow the switch order, with popup before sound, since s indexes both this array and
    // the tab's switches.
    const bool values[kSwitches] = {row->TriggerCapture, row->TriggerRecord, row->TriggerPopup, row->TriggerSound};
    for (int s = 0; s < kSwitches; ++s)
        if (m_switches[tab][s])
            m_switches[tab][s]->setChecked(values[s], false);
}

void Widget_AlarmConfig::showFaceGroups(ztChannelData* channel)
{
    DeviceIteminfo* device = channel ? channel->getDevice() : nullptr;
    const QJsonObject face = device ? device->m_PushSubscribe.value(QLatin1String("FaceAlarm")).toObject() : QJsonObject();
    // Only a device on our own protocol subscribes by face group.
    const bool listed = device && device->m_IsHttps == 2 && face.value(QLatin1String("Group")).isArray();
    // setNorloPush compares its device with this pointer before it writes face groups, so the
    // groups shown for one device do not end up in another's subscription.
    m_pFaceDevice = listed ? device : nullptr;
    m_pFaceModel->initData(listed ? face : QJsonObject(), channel);
    m_pTabWidget->setTabEnabled(kFaceTab, listed);
    m_pFaceTable->setEnabled(listed);
}

void Widget_AlarmConfig::clickTreeItemRes(const QModelIndex& index, bool quiet)
{
    // Cleared first, so that each early return below leaves the face tab empty and disabled.
    showFaceGroups(nullptr);
    if (!index.isValid() || !m_pProxy) {
        m_pCurChannel = nullptr;
        InitSwitchStatus();
        return;
    }
    // The internal pointer of a proxy index belongs to the proxy, so the index has to be mapped to
    // the tree before the pointer is read as a node.
    const QModelIndex source = m_pProxy->mapToSource(index);
    auto* node = static_cast<ztItemData*>(source.internalPointer());
    const int kind = node ? node->getTreeItemType() : 0;
    // Kind 3 is a channel. Kind 2 stands for a whole device: its first channel supplies the values
    // shown, and a save spreads them over that device's channels.
    if (kind != 3 && kind != 2) {
        setEditable(false);
        m_pCurChannel = nullptr;
        InitSwitchStatus();
        return;
    }
    ztChannelData* channel = nullptr;
    if (kind == 2) {
        // A group whose first child is no channel takes the first channel
        // below it; a group without any changes nothing.
        channel = firstChannelBelow(node);
        if (!channel)
            return;
        m_bDeviceWide = true;
    } else {
        channel = static_cast<ztChannelData*>(node);
        m_bDeviceWide = false;
    }
    m_switches[OfflineTab][Sound]->setEnabled(m_bDeviceWide);
    DeviceIteminfo* device = channel->getDevice();
    if (!device || !device->isOnlineDev()) {
        setEditable(false);
        if (!quiet)
            Msg().error(LoadStringFromID(kMsgOfflineDevice));
        return;
    }
    m_pTabWidget->setEnabled(true);
    m_pCurChannel = channel;
    const ZTDevParamWrap* caps = device->m_pParamWrap;
    const int number = channel->m_chNo;
    enableTab(MotionTab, true);
    enableTab(VideoLossTab, true);
    // Not done through enableTab, which would enable the offline switch again and undo the choice
    // made from m_bDeviceWide above.
    m_pTabWidget->setTabEnabled(OfflineTab, true);
    // The capabilities may be null; the input, PIR and smart tabs are then disabled, while motion
    // and video loss stay usable.
    enableTab(IoTab, caps && caps->isChSupportIOAlarm(number));
    enableTab(PirTab, caps && caps->isSupportPir());
    enableTab(SmartTab, caps && caps->isSupportIntelligent(number));

    const quint64 id = channel->m_id;
    // The motion row stands for the channel's whole set: without it nothing is loaded here, and
    // SaveCurConfig refuses to save.
    const ZTChannelAlarmConfig* motion = ztChannelAlarm::find(id, 0);
    if (!motion)
        return;
    showRow(MotionTab, motion);
    showRow(IoTab, ztChannelAlarm::find(id, 1));
    showRow(VideoLossTab, ztChannelAlarm::find(id, 2));
    showRow(PirTab, ztChannelAlarm::find(id, 8));
    if (const ZTChannelAlarmConfig* smart = ztChannelAlarm::find(id, 4)) {
        showRow(SmartTab, smart);
        // An IntelligentBit of 5 is 101 in binary, so boxes 0 and 2 are ticked and the other four
        // cleared.
        for (int b = 0; b < m_subKinds.size(); ++b)
            m_subKinds.at(b)->setChecked((smart->IntelligentBit >> b) & 1);
        // Called by hand to bring the "All" box in line, because setChecked does not emit the
        // clicked signal this slot is connected to.
        checkedSingle();
    }
    showRow(OfflineTab, ztChannelAlarm::find(id, 17));
    showFaceGroups(channel);
    setEditable(true);
}

void Widget_AlarmConfig::checkedSingle()
{
    // With none of the six boxes ticked "All" is unchecked, with six it is checked, and with one
    // to five it shows the partial state.
    int n = 0;
    for (QCheckBox* b : qAsConst(m_subKinds))
        n += b->isChecked();
    const QSignalBlocker block(m_pAllBox);
    m_pAllBox->setCheckState(n == 0 ? Qt::Unchecked : n == m_subKinds.size() ? Qt::Checked : Qt::PartiallyChecked);
}

void Widget_AlarmConfig::SelectAll()
{
    // A click takes a tristate box from unchecked to partial, from partial to checked and from
    // checked to unchecked. Partial is raised to checked here, so a click on an unchecked or
    // partial "All" ticks the six boxes, and a click on a checked one clears them.
    Qt::CheckState state = m_pAllBox->checkState();
    if (state == Qt::PartiallyChecked) {
        const QSignalBlocker block(m_pAllBox);
        m_pAllBox->setCheckState(Qt::Checked);
        state = Qt::Checked;
    }
    for (QCheckBox* b : qAsConst(m_subKinds))
        b->setChecked(state == Qt::Checked);
}

void Widget_AlarmConfig::SearchFilter()
{
    if (!m_pProxy)
        return;
    // What the operator typed is text, not a pattern.
    m_pProxy->setRegExp(QRegExp(m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_pProxy->update();
    // Expanded so that matches below collapsed nodes can be seen.
    m_pTreeView->expandAll();
}

bool Widget_AlarmConfig::SaveCurConfig()
{
    if (!m_pCurChannel)
        return false;
    // The rows are changed through the pointers find returns, so the new values are visible to
    // setCopyData and setNorloPush before saveAlarmConfig runs.
    const quint64 id = m_pCurChannel->m_id;
    if (!ztChannelAlarm::find(id, 0))
        return false;
    for (int tab = 0; tab < kTabs; ++tab) {
        ZTChannelAlarmConfig* row = ztChannelAlarm::find(id, kTabTypes[tab]);
        // A tab without a row is skipped and does not fail the save; only the motion row is
        // required.
        if (!row)
            continue;
        bool* fields[kSwitches] = {&row->TriggerCapture, &row->TriggerRecord, &row->TriggerPopup, &row->TriggerSound};
        for (int s = 0; s < kSwitches; ++s) {
            if (!m_switches[tab][s])
                continue;
            const bool shown = m_switches[tab][s]->isChecked();
            // Changed is set only on a real difference, so a row the operator did not alter keeps
            // its mark as it was.
            if (*fields[s] != shown) {
                *fields[s] = shown;
                row->Changed = 1;
            }
        }
        if (tab == SmartTab) {
            qint32 bits = row->IntelligentBit;
            if (m_pAllBox->checkState() == Qt::Checked) {
                bits = kAllBits;
            } else {
                // Starts from the stored value and touches one bit per box, so bits above 5 are
                // kept on this path. With 5 stored, box 1 newly ticked and box 2 cleared: 5 | 2 =
                // 7, then 7 & ~4 = 3.
                for (int b = 0; b < m_subKinds.size(); ++b) {
                    if (m_subKinds.at(b)->isChecked())
                        bits |= qint32(1) << b;
                    else
                        bits &= ~(qint32(1) << b);
                }
            }
            if (bits != row->IntelligentBit) {
                row->IntelligentBit = bits;
                row->Changed = 1;
            }
        }
    }
    return true;
}

void Widget_AlarmConfig::SaveAlarmConfig()
{
    // Drops the channels left from an earlier save or copy, which would otherwise be pushed again.
    m_pushChannels.clear();
    if (!SaveCurConfig()) {
        Msg().error(LoadStringFromID(721));
        return;
    }
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    // For a whole device its channels get the mark 2, which setCopyData looks for. SaveCurConfig
    // has to run before this, because the copy reads the stored rows and not the switches.
    if (m_bDeviceWide && tree && m_pCurChannel) {
        for (ztChannelData* c : tree->getChannelbyDevID(m_pCurChannel->m_deviceId))
            c->m_nAlarmConfigCheck = 2;
        setCopyData();
    }
    m_store.saveAlarmConfig();
    if (m_pCurChannel) {
        // Added after setCopyData, which clears and refills this list. After a device-wide save
        // the channel can be in it twice; that does no harm, as writing the same flag twice gives
        // the same result.
        m_pushChannels << m_pCurChannel;
        setNorloPush(m_pCurChannel->getDevice(), true);
        const QPoint c = centrePos();
        startWaitForDialg(c.x(), c.y());
    }
}

QPoint Widget_AlarmConfig::centrePos() const
{
    return mapToGlobal(QPoint(0, 0)) + QPoint(width() / 2, height() / 2);
}

void Widget_AlarmConfig::startWaitForDialg(int x, int y)
{
    WaitingDialog::runCentred(m_pWaiting, this, x, y);
}

void Widget_AlarmConfig::stopWaitForDialg()
{
    WaitingDialog::finish(m_pWaiting);
}

void Widget_AlarmConfig::CopyChannelConfig()
{
    auto* content = new ZTCopyAlarmConfig(nullptr);
    Dialog_Base frame(content, LoadStringFromID(509), nullptr, true, 0);
    frame.activateWindow();
    frame.raise();
    const int result = frame.exec();
    if (result == ResultType_Done) {
        setCopyData();
    } else if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        // A cancelled choice leaves no marks for the next device-wide save.
        tree->ClearInitTree();
    }
}

void Widget_AlarmConfig::setCopyData()
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree)
        return;
    struct Source {
        const ZTChannelAlarmConfig* row;
        int type;
    };
    // In the order rows are copied: intelligent, motion, input, video loss, PIR, offline.
    QList<Source> sources;
    if (m_pCurChannel)
        for (int type : {4, 0, 1, 2, 8, 17})
            if (const ZTChannelAlarmConfig* r = ztChannelAlarm::find(m_pCurChannel->m_id, type))
                sources << Source{r, type};
    m_pushDevices.clear();
    m_pushChannels.clear();

    QList<ztChannelData*> channels;
    channelsInOrder(tree, QModelIndex(), channels);
    QList<ztChannelData*> targets;
    for (ztChannelData* c : qAsConst(channels)) {
        // Channels with another mark or on an offline device are left out without a message.
        DeviceIteminfo* d = c->m_nAlarmConfigCheck == 2 ? c->getDevice() : nullptr;
        if (d && d->isOnlineDev())
            targets << c;
    }
    // Input and PIR rows go only to targets whose device supports them, and missing capabilities
    // count as no support. The check below uses the same test, so a missing PIR row on a device
    // without PIR does not stop the copy. The device is not null here, since targets were filtered
    // on it.
    auto applies = [](int type, ztChannelData* target) {
        const ZTDevParamWrap* caps = target->getDevice()->m_pParamWrap;
        if (type == 1)
            return caps && caps->isChSupportIOAlarm(target->m_chNo);
        if (type == 8)
            return caps && caps->isSupportPir();
        return true;
    };
    // Every target is checked before any row changes: a copy that cannot
    // reach one of them changes nothing at all.
    bool complete = true;
    for (ztChannelData* t : qAsConst(targets))
        for (const Source& s : qAsConst(sources))
            if (applies(s.type, t) && !ztChannelAlarm::find(t->m_id, s.type))
                complete = false;
    if (!complete) {
        // The marks are cleared on this way out too, so that the next copy or save does not start
        // with them.
        tree->ClearInitTree();
        Msg().error(LoadStringFromID(kMsgTargetWithoutRows));
        return;
    }
    for (ztChannelData* t : qAsConst(targets)) {
        m_pushChannels << t;
        for (const Source& s : qAsConst(sources)) {
            if (!applies(s.type, t))
                continue;
            // The current channel can be among the targets; it then copies its rows onto
            // themselves.
            ZTChannelAlarmConfig* row = ztChannelAlarm::find(t->m_id, s.type);
            // Video loss and offline have only a sound switch, so the target's other three fields
            // are left alone.
            if (s.type == 2 || s.type == 17) {
                row->TriggerSound = s.row->TriggerSound;
            } else {
                row->TriggerCapture = s.row->TriggerCapture;
                row->TriggerRecord = s.row->TriggerRecord;
                row->TriggerPopup = s.row->TriggerPopup;
                row->TriggerSound = s.row->TriggerSound;
                if (s.type == 4)
                    row->IntelligentBit = s.row->IntelligentBit;
            }
            // Set without a comparison, unlike in SaveCurConfig: a copied row counts as changed
            // even when its values were equal.
            row->Changed = 1;
        }
        DeviceIteminfo* d = t->getDevice();
        // Each device is listed once, so one with several targets gets a single push that carries
        // the flags of them all.
        if (!m_pushDevices.contains(d))
            m_pushDevices << d;
    }
    if (!targets.isEmpty()) {
        m_store.saveAlarmConfig();
        // Runs over a copy of guarded pointers, so neither a change of m_pushDevices nor the
        // deletion of a device during the pushes upsets the loop.
        for (const QPointer<DeviceIteminfo>& d : QList<QPointer<DeviceIteminfo>>(m_pushDevices))
            if (d)
                setNorloPush(d);
        const QPoint c = centrePos();
        startWaitForDialg(c.x(), c.y());
    }
    tree->ClearInitTree();
}

void Widget_AlarmConfig::getAllNorloPush()
{
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    if (!devices)
        return;
    for (DeviceIteminfo* d : devices->devices())
        if (d && d->isOnlineDev())
            d->getNorloPush();
}

void Widget_AlarmConfig::setNorloPush(DeviceIteminfo* device, bool withFaceGroups)
{
    // An empty object holds no flag arrays to edit, so there is nothing to build a new
    // subscription from.
    if (!device || device->m_PushSubscribe.isEmpty())
        return;
    const QJsonObject stored = device->m_PushSubscribe;
    struct Part {
        const char* key;
        int type;
        QJsonObject object;
        QJsonArray flags;
    };
    // Pairs each JSON key with the alarm type whose row decides its flags. Offline, type 17, has
    // no entry, so its row does not affect what is sent.
    Part parts[] = {{"MotionAlarm", 0, {}, {}}, {"IOAlarm", 1, {}, {}}, {"VideoLoss", 2, {}, {}},
                    {"PIRAlarm", 8, {}, {}}, {"SmartAlarm", 4, {}, {}}};
    for (Part& p : parts) {
        p.object = stored.value(QLatin1String(p.key)).toObject();
        p.flags = p.object.value(QStringLiteral("ChnFlags")).toArray();
    }
    const quint64 current = m_pCurChannel ? m_pCurChannel->m_id : 0;
    for (const QPointer<ztChannelData>& c : qAsConst(m_pushChannels)) {
        // The list can hold channels of several devices; those of another device are handled by
        // the call made for that one. A channel deleted meanwhile reads as null and is skipped.
        if (!c || c->getDevice() != device)
            continue;
        const int n = c->m_chNo;
        if (n < 0)
            continue;
        for (Part& p : parts) {
            const ZTChannelAlarmConfig* row = m_pCurChannel ? ztChannelAlarm::find(current, p.type) : nullptr;
            // The array says what the device takes: a channel past it is skipped.
            if (!row || p.flags.isEmpty() || n / 8 >= p.flags.size())
                continue;
            // A smart alarm counts as on when at least one sub-kind bit is set, whatever its four
            // triggers say; the other types need a trigger.
            const bool on = p.type == 4 ? row->IntelligentBit != 0 : triggered(row);
            // One array element holds eight channels, lowest bit first: channel 10 is bit 2 of
            // element 1. If that element is 1, switching on gives 1 | 4 = 5, and switching off
            // leaves 1. An array of two elements covers channels 0 to 15, so 16 is skipped above.
            int element = p.flags.at(n / 8).toInt();
            if (on)
                element |= 1 << (n % 8);
            else
                element &= ~(1 << (n % 8));
            p.flags.replace(n / 8, element);
        }
    }
    // The object is built anew from the four keys here and the five in parts; a further member of
    // the subscription has to be added to one of the two lists to be sent.
    QJsonObject next;
    for (const char* key : {"HddAlarm", "HumanVehicle", "LowPower", "FaceAlarm"})
        next.insert(QLatin1String(key), stored.value(QLatin1String(key)).toObject());
    for (Part& p : parts) {
        // Replaces only the flags inside the stored part, so its other members go back to the
        // device unchanged.
        p.object.insert(QStringLiteral("ChnFlags"), p.flags);
        next.insert(QLatin1String(p.key), p.object);
    }
    // The face groups as the tab holds them, the object's other members kept.
    if (withFaceGroups && m_pFaceDevice == device) {
        QJsonObject face = next.value(QLatin1String("FaceAlarm")).toObject();
        face.insert(QStringLiteral("Group"), m_pFaceModel->getObject().value(QLatin1String("Group")));
        next.insert(QStringLiteral("FaceAlarm"), face);
    }
    // The comparison is by value, so an object rebuilt with the same content is not sent again.
    if (device->m_IsHttps != 2 || next == stored)
        return;
    // Stored before the send, so the next call builds on these flags and compares against them.
    device->m_PushSubscribe = next;
    device->setNorloPush(next);
}
