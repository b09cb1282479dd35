/*
 * Edits one view through a channel tree, a grid of windows and a layout menu. The constructor
 * builds the widgets and then loads the view into them. A layout change comes from the menu as an
 * index or from the grid as a window count, and both end in m_nCurLayout, which has to name the
 * layout on screen because saving stores it. Stream kinds are kept on the group model's channel
 * objects, which tree and grid both use. Saving reads the grid back into the view, and both ways
 * out end in doneRequest.
 */
#include "addcruisetaskdialog.h"

#include "cruisetasktree.h"
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_confirmbox.h"
#include "ztchanneldata.h"
#include "ztpopmenuwidget.h"
#include "ztpreviewmodeldelege.h"
#include "zttreeitem.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "ztvideoscreenlayout.h"
#include "ztvideoscreenlayoutmenu.h"
#include "ztview.h"
#include "ztviewscreen.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Windows of the layout indexes 0 to 16 as the step dialog counts them.
const int kWindowCounts[] = {1, 4, 6, 8, 9, 10, 10, 13, 13, 14, 16, 17, 19, 22, 25, 32, 64};

ZTVideoScreenLayout* layoutAt(int index)
{
    return ZTVideoScreenLayoutManager::instance()->getLayout(index);
}

} // namespace

// Init has to run before InitParam, which fills the widgets that Init creates. The view is kept as
// a bare pointer and not deleted here, so it must outlive the dialog.
AddCruiseTaskDialog::AddCruiseTaskDialog(ZTView* view, QWidget* parent)
    : Widget_DialogBase(parent)
    , m_pView(view)
    , m_pItem(new ztTreeItem)
{
    setObjectName(QStringLiteral("AddCruiseTaskDialog"));
    Init();
    InitParam();
}

AddCruiseTaskDialog::~AddCruiseTaskDialog()
{
    // The tree copies what it keeps of the entry.
    delete m_pItem;
    // Created without a parent, so no widget deletes it.
    delete m_pProxy;
}

// Takes the first table entry that holds the wanted number of windows: 5 gives index 2 (6
// windows), 11 gives index 7 (13 windows), and 0 gives index 0. The second loop then checks that
// choice against the real layouts.
int AddCruiseTaskDialog::layoutForWindows(int windows)
{
    // One past the table's last index, kept when more than 64 windows are asked for.
    int index = 17;
    for (int i = 0; i < int(sizeof kWindowCounts / sizeof *kWindowCounts); ++i)
        if (kWindowCounts[i] >= windows) {
            index = i;
            break;
        }
    // The table overstates its last entry (index 16 is the 48-window
    // layout): move on to the first layout that shows every bound window,
    // or channels would sit in hidden windows and drop out of the view.
    const int menuLayouts = ZTVideoScreenLayoutManager::kMenuLayouts;
    // Ends at the last menu layout or at an index without a layout, even if the wanted number
    // isn't reached.
    while (index + 1 < menuLayouts && layoutAt(index) && layoutAt(index)->count() < windows)
        ++index;
    return index;
}

void AddCruiseTaskDialog::Init()
{
    m_pProxy = new ztTreeModelProxy(true);
    m_pProxy->setRexType(1);
    m_pProxy->setDynamicSortFilter(true);
    m_pProxy->setSourceModel(Model_ServiceLocator::getGroupModel());
    m_pProxy->sortAToZ();
    m_pLayoutMenu = new ZTVideoScreenLayoutMenu(this);
    m_pLayoutMenu->hide();

    m_pTree = new CruiseTaskTree(this);
    m_pTree->setModel(m_pProxy);
    m_pTree->setProxyModel(m_pProxy);
    m_pTree->setItemDelegate(new ZTPreviewModelDelege(m_pTree));
    m_pTree->setFocusPolicy(Qt::NoFocus);
    m_pTree->expandAll();

    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("m_pFrameTop"));
    strip->setMinimumHeight(64);
    strip->setFrameShape(QFrame::StyledPanel);
    strip->setFrameShadow(QFrame::Raised);
    m_pLabName = new QLabel(strip);
    m_pEditName = new QLineEdit(strip);
    m_pEditName->setObjectName(QStringLiteral("m_pEditName"));
    m_pEditName->setMinimumHeight(24);
    m_pLabTime = new QLabel(strip);
    m_pEditTime = new QLineEdit(strip);
    m_pEditTime->setObjectName(QStringLiteral("m_pEditTime"));
    m_pEditTime->setMinimumHeight(24);
    // A QIntValidator lets unfinished input such as an empty text or 0 stand in the field, so
    // OnSaveBtnClick tests for both itself.
    m_pEditTime->setValidator(new QIntValidator(5, 666666666, m_pEditTime));
    m_pBtnLayout = new SSToolButton(strip, false);
    m_pBtnLayout->setObjectName(QStringLiteral("m_pBtnLayout"));
    m_pBtnLayout->setIconSize(QSize(48, 48));
    m_pBtnLayout->setFixedSize(48, 48);
    m_pBtnLayout->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("preview/Clip"), true), 3, 48, 6, 0);
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(24, 0, 20, 0);
    stripRow->addWidget(m_pLabName);
    stripRow->addWidget(m_pEditName);
    stripRow->addSpacing(20);
    stripRow->addWidget(m_pLabTime);
    stripRow->addWidget(m_pEditTime);
    stripRow->addStretch();
    stripRow->addWidget(m_pBtnLayout);

    m_pScreen = new ZTViewScreen(this);
    m_pScreen->setMinimumSize(800, 610);

    m_pBtnCancel = new QPushButton(this);
    m_pBtnCancel->setObjectName(QStringLiteral("CruisePlanBtn"));
    m_pBtnCancel->setMinimumSize(100, 25);
    m_pBtnSave = new QPushButton(this);
    m_pBtnSave->setObjectName(QStringLiteral("CruisePlanBtn"));
    m_pBtnSave->setMinimumSize(100, 25);

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(strip);
    right->addWidget(m_pScreen, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_pTree, 1);
    top->addLayout(right, 4);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->setContentsMargins(0, 16, 20, 16);
    buttons->addStretch();
    buttons->addWidget(m_pBtnCancel);
    buttons->addWidget(m_pBtnSave);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addLayout(top, 1);
    main->addLayout(buttons);
    resize(1024, 768);

    m_pLabName->setText(LoadStringFromID(765));
    m_pLabTime->setText(LoadStringFromID(766));
    m_pBtnCancel->setText(LoadStringFromID(755));
    m_pBtnSave->setText(LoadStringFromID(757));

    connect(m_pTree->m_pActionMain, &QAction::triggered, this, &AddCruiseTaskDialog::mainStreamAll);
    connect(m_pTree->m_pActionSub, &QAction::triggered, this, &AddCruiseTaskDialog::subStreamAll);
    connect(m_pBtnLayout, &QToolButton::clicked, this, &AddCruiseTaskDialog::showLayoutMenu);
    connect(m_pLayoutMenu, &ZTVideoScreenLayoutMenu::currentIndexChanged, this,
            &AddCruiseTaskDialog::switchScreenLayout);
    connect(m_pBtnSave, &QPushButton::clicked, this, &AddCruiseTaskDialog::OnSaveBtnClick);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &AddCruiseTaskDialog::OnCancelBtnClick);
    // Connected before InitParam runs, so a request the grid makes while it is being filled
    // already reaches growLayout.
    connect(m_pScreen, &ZTViewScreen::ChangeScreenLayoutRequest, this, &AddCruiseTaskDialog::growLayout);
}

// Leaves m_nCurLayout alone, so each caller sets it too. An index without a layout leaves the grid
// as it was.
void AddCruiseTaskDialog::applyLayout(int index)
{
    if (ZTVideoScreenLayout* layout = layoutAt(index))
        m_pScreen->setLayout(*layout);
}

void AddCruiseTaskDialog::InitParam()
{
    // Without a view the fields stay empty and m_nCurLayout keeps its initial 1.
    if (!m_pView)
        return;
    applyLayout(m_pView->ScreenIndex);
    m_pEditTime->setText(QString::number(m_pView->Time));
    m_pEditName->setText(m_pView->Name);
    // Set before setChInofs, since growLayout compares its result with this index.
    m_nCurLayout = m_pView->ScreenIndex;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    QMap<ztChannelData*, long long> map;
    for (auto it = m_pView->Channels.cbegin(); it != m_pView->Channels.cend(); ++it) {
        ztChannelData* channel = tree ? tree->getChForID(it.value().ChID) : nullptr;
        if (!channel)
            continue;
        // The map passed to the grid has no place for the stream, so it travels on the channel
        // object. A channel ID that the tree can't resolve gets no map entry.
        channel->m_streamType = qint64(it.value().ViewChStream);
        map[channel] = it.key();
    }
    m_pScreen->setChInofs(map);
}

// Switches to view mode, with no way back, so call it before the user can save. The hidden time
// field keeps the text InitParam gave it, and writeView and isChanged still read it.
void AddCruiseTaskDialog::setisCruiset()
{
    m_bCruise = false;
    m_pLabTime->hide();
    m_pEditTime->hide();
}

void AddCruiseTaskDialog::showLayoutMenu()
{
    const QPoint corner = m_pBtnLayout->mapToGlobal(QPoint(m_pBtnLayout->width(), 0));
    // setWindowFlags hides a widget, so show has to come last.
    m_pLayoutMenu->setWindowFlags(Qt::Popup);
    m_pLayoutMenu->resize(236, 164);
    // Lines up the menu's right edge with the button's and drops it by the button's height of 48:
    // a right edge at x 900 puts the menu at 664, with its width of 236.
    m_pLayoutMenu->move(corner.x() - 236, corner.y() + 48);
    m_pLayoutMenu->show();
}

void AddCruiseTaskDialog::switchScreenLayout(int index)
{
    // An index without a layout is refused before m_nCurLayout changes, so the stored index keeps
    // naming a layout that exists.
    if (index == m_nCurLayout || !layoutAt(index))
        return;
    m_nCurLayout = index;
    applyLayout(index);
}

// Takes a number of windows, where switchScreenLayout takes an index: 9 means nine windows and
// leads to index 4, provided that layout really shows nine.
void AddCruiseTaskDialog::growLayout(int windows)
{
    const int index = layoutForWindows(windows);
    if (index == m_nCurLayout || !layoutAt(index))
        return;
    m_nCurLayout = index;
    applyLayout(index);
}

// Works on the tree's current row and does nothing unless it is a group (type 2). Kind 0 is the
// main stream and 1 the sub stream, the values CruiseTaskTree::prepareMenu counts.
void AddCruiseTaskDialog::streamAll(int kind)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const QModelIndex source = m_pProxy->mapToSource(m_pTree->currentIndex());
    if (!tree || !source.isValid() || tree->objectTypeFromIndex(source) != 2)
        return;
    const QList<ztChannelData*> channels = tree->getAllChannel(tree->objectPointFromIndex(source));
    for (ztChannelData* c : channels)
        c->m_streamType = kind;
    // The frames don't learn of the new stream from the channel object, so those showing a changed
    // channel are refreshed by hand.
    for (ZTViewFrame* f : m_pScreen->frames())
        if (f->channel() && channels.contains(f->channel()))
            f->updateLabInfo(f->channel());
}

void AddCruiseTaskDialog::mainStreamAll()
{
    streamAll(0);
}

void AddCruiseTaskDialog::subStreamAll()
{
    streamAll(1);
}

// Needs a view; OnSaveBtnClick tests for that first.
void AddCruiseTaskDialog::writeView()
{
    m_pView->Name = m_pEditName->text();
    m_pView->Time = m_pEditTime->text().toInt();
    m_pView->ScreenIndex = m_nCurLayout;
    // Cleared first so that no earlier binding depends on how getChInfos treats entries already
    // there.
    m_pView->Channels.clear();
    m_pScreen->getChInfos(m_pView->Channels);
}

// A failed check shows its message and returns before writeView, so the view stays unchanged and
// the dialog open. Tour-step mode finishes inside the m_bCruise branch; the rest serves view mode.
void AddCruiseTaskDialog::OnSaveBtnClick()
{
    if (!m_pView)
        return;
    const QString name = m_pEditName->text();
    if (name.isEmpty()) {
        Msg().error(LoadStringFromID(550));
        return;
    }
    if (m_bCruise) {
        // The view's own name gets no exception here, unlike in view mode below, so a step keeps
        // its name only if setTaskNames was given a list without it.
        if (m_taskNames.contains(name)) {
            Msg().error(LoadStringFromID(286));
            return;
        }
        if (m_pEditTime->text().isEmpty()) {
            Msg().error(LoadStringFromID(551));
            return;
        }
        if (m_pEditTime->text().toInt() <= 0) {
            Msg().error(LoadStringFromID(1385));
            return;
        }
        writeView();
        emit doneRequest(ResultType_Done, m_pView);
        return;
    }
    // An empty stored name marks a new view (1), any other an existing one (3). This and the name
    // test below must come before writeView, which overwrites that name.
    m_nOp = m_pView->Name.isEmpty() ? 1 : 3;
    m_pItem->Name = name;
    if (m_pView->NamesInUse.contains(name) && name != m_pView->Name) {
        Msg().error(LoadStringFromID(1373));
        return;
    }
    m_pItem->ScreenIndex = m_nCurLayout;
    m_pItem->Channels.clear();
    m_pScreen->getChInfos(m_pItem->Channels);
    // Sent while m_pView still holds its old values. The entry belongs to the dialog and is
    // deleted with it, so a receiver must not keep the pointer.
    emit sigInform(m_pItem, m_nOp);
    writeView();
    emit doneRequest(ResultType_Done, m_pView);
}

bool AddCruiseTaskDialog::isChanged() const
{
    if (!m_pView)
        return false;
    if (m_pEditName->text() != m_pView->Name || m_pEditTime->text().toInt() != m_pView->Time ||
        m_nCurLayout != m_pView->ScreenIndex)
        return true;
    QMap<long long, ViewChInfo> now;
    m_pScreen->getChInfos(now);
    // Equal sizes let the loop below advance both iterators while testing just one against its
    // end.
    if (now.size() != m_pView->Channels.size())
        return true;
    auto a = now.cbegin();
    auto b = m_pView->Channels.cbegin();
    for (; a != now.cend(); ++a, ++b)
        if (a.value().ChID != b.value().ChID || a.value().ViewChStream != b.value().ViewChStream)
            return true;
    return false;
}

// Asks for confirmation only when something differs from the view; any answer but confirm returns
// to editing. The null pointer tells the receiver that there is no view to take.
void AddCruiseTaskDialog::OnCancelBtnClick()
{
    if (isChanged()) {
        auto* box = new Widget_ConfirmBox(LoadStringFromID(552), nullptr, false, QString());
        Dialog_Base dialog(box, LoadStringFromID(312), nullptr, true, 0);
        dialog.activateWindow();
        dialog.raise();
        if (dialog.exec() != ResultType_Confirm)
            return;
    }
    emit doneRequest(ResultType_Cancel, nullptr);
}
