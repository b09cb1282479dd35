/*
 * Builds a three-column page for editing local record strategies: the channel tree, the strategy
 * list, and the plan grid with its settings above a table. itemClickRes loads a strategy into the
 * form; start-up, list clicks, tree double clicks, adding and deleting all go through it. Edits to
 * the grid, stream and interval stay in the form until SaveConcreteStrategy copies them into the
 * current strategy and writes it; StopWaiting then ends the wait. A list row is also the
 * strategy's index in the manager, so an add or delete must change both.
 */
#include "localrecordschedulewidget.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "localrecoperatmodel.h"
#include "localrecordschedulemodelmng.h"
#include "localrecshowmodel.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "waitingdialog.h"
#include "ztalarmconfigdelege.h"
#include "widget_confirmbox.h"
#include "ztaccounttablemodel.h"
#include "ztchanneldata.h"
#include "ztlocalrecordstrategy.h"
#include "ztscheduleframe.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"
#include "ztxpcombobox.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMutexLocker>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <cstring>

namespace {

constexpr int kMaxStrategies = 10;
// Size of a whole plan, one byte per cell. The copy in SaveConcreteStrategy and the zero grid in
// ClearSchedule both rely on it matching the strategy's plan array.
constexpr int kPlanBytes = ZTLocalRecordStrategy::kDays * ZTLocalRecordStrategy::kCells;

// The number part of a strategy name ("Schedule-3" is 3); a name without one
// counts 0.
int strategyNumber(const QString& name)
{
    // Only the part between the first and second hyphen counts: "A-2-7" gives 2, while "A" and
    // "A-x" give 0.
    const QStringList parts = name.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return 0;
    bool ok = false;
    const int n = parts.at(1).toInt(&ok, 10);
    return ok ? n : 0;
}

// Hands the widget back with its own type, so creating, naming and storing it fit in one
// expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

// The order matters: InitWidget fills the widgets that buildForm creates, and CreateConnect comes
// last, so the first strategy is shown by a direct call and not by a list signal.
localrecordscheduleWidget::localrecordscheduleWidget(QWidget* parent) : QWidget(parent)
{
    buildForm();
    InitWidget();
    CreateConnect();
}

// A save may still be waiting for its answer when the page goes away, so the waiting dialog is
// ended here too.
localrecordscheduleWidget::~localrecordscheduleWidget()
{
    stopWaitForDialg();
}

// Creates the widgets and layouts only. InitWidget replaces the English label and button texts
// with loaded strings, so changing them here does not change what the user reads.
void localrecordscheduleWidget::buildForm()
{
    setObjectName(QStringLiteral("localrecordscheduleWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(1000, 628);
    auto* grid = new QGridLayout(this);

    m_FilterEdit = named(new QLineEdit(this), "m_FilterEdit");
    m_pTree = named(new ZtTreeView(this), "m_plocalrecordTreeView");
    m_pTree->setFixedWidth(210);
    auto* col1 = new QVBoxLayout;
    col1->addWidget(m_FilterEdit);
    col1->addWidget(m_pTree);
    grid->addLayout(col1, 0, 0);

    m_pListWidget = named(new QListWidget(this), "listWidget");
    m_pListWidget->setFixedWidth(170);
    m_pNewStartrgy = named(new QPushButton(QStringLiteral("Add"), this), "m_pNewStartrgy");
    m_pDelStrategy = named(new QPushButton(QStringLiteral("Delete"), this), "m_pDelStrategy");
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(m_pNewStartrgy);
    listButtons->addWidget(m_pDelStrategy);
    auto* col2 = new QVBoxLayout;
    col2->addWidget(m_pListWidget);
    col2->addLayout(listButtons);
    grid->addLayout(col2, 0, 1);

    auto* col3 = new QVBoxLayout;
    col3->setSpacing(10);
    // The style's left and right margins are kept; only the top (10) and bottom (0) are set.
    const QMargins m = col3->contentsMargins();
    col3->setContentsMargins(m.left(), 10, m.right(), 0);
    auto* row1 = new QHBoxLayout;
    m_pSwitchVideoNotify = named(new QLabel(QStringLiteral("Switch file intervals"), this), "m_pSwitchVideoNotify");
    m_pSwitchVideoTime = named(new QSpinBox(this), "m_pSwitchVideoTime");
    m_pSwitchVideoTime->setMinimumWidth(40);
    m_pMinute = named(new QLabel(QStringLiteral("minutes(5~60Mins)"), this), "m_pMinute");
    m_pStreamLabel = named(new QLabel(QStringLiteral("Stream Type"), this), "label_2");
    m_ComStream = named(new ZTXPComboBox(this), "m_ComStream");
    m_ComStream->setMinimumSize(150, 30);
    row1->addWidget(m_pSwitchVideoNotify);
    row1->addWidget(m_pSwitchVideoTime);
    row1->addWidget(m_pMinute);
    row1->addStretch();
    row1->addWidget(m_pStreamLabel);
    row1->addWidget(m_ComStream);
    col3->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    m_pRadioNormal = named(new QRadioButton(QStringLiteral("Normal Record"), this), "radioNormal");
    m_pRadioAlarm = named(new QRadioButton(QStringLiteral("Alarm Record"), this), "radioAlarm");
    row2->addStretch();
    row2->addWidget(m_pRadioNormal);
    row2->addWidget(m_pRadioAlarm);
    col3->addLayout(row2);
    m_pSchedulesframe = named(new ztScheduleFrame(this), "Schedulesframe");
    m_pSchedulesframe->setMinimumHeight(220);
    m_pSchedulesframe->setFrameShape(QFrame::StyledPanel);
    m_pSchedulesframe->setFrameShadow(QFrame::Raised);
    col3->addWidget(m_pSchedulesframe);
    auto* row3 = new QHBoxLayout;
    m_strategyClear = named(new QPushButton(QStringLiteral("Clear"), this), "m_strategyClear");
    m_strategySave = named(new QPushButton(QStringLiteral("Save"), this), "m_strategySave");
    m_strategyClear->setMinimumWidth(80);
    m_strategySave->setMinimumWidth(80);
    row3->addStretch();
    row3->addWidget(m_strategyClear);
    row3->addWidget(m_strategySave);
    col3->addLayout(row3);
    auto* frame = named(new QFrame(this), "frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    col3->addWidget(frame);
    m_pTableInfoShow = named(new QTableView(this), "m_pTableInfoShow");
    col3->addWidget(m_pTableInfoShow);
    grid->addLayout(col3, 0, 2);
    // The tree and the list have fixed widths (210 and 170), so extra width goes to the third
    // column.
    grid->setColumnStretch(2, 1);
}

void localrecordscheduleWidget::InitWidget()
{
    m_FilterEdit->setPlaceholderText(LoadStringFromID(764));
    m_FilterEdit->setClearButtonEnabled(true);
    auto* search = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true,
                                                                QStringLiteral("svg"))),
                               QString(), m_FilterEdit);
    search->setObjectName(QStringLiteral("searchAction"));
    m_FilterEdit->addAction(search, QLineEdit::TrailingPosition);
    connect(search, &QAction::triggered, this, &localrecordscheduleWidget::SearchFilter);

    m_pSwitchVideoNotify->setText(LoadStringFromID(1077));
    m_pMinute->setText(LoadStringFromID(1078));
    m_pStreamLabel->setText(LoadStringFromID(1065));
    // The range must be set before a strategy is shown, because the spin box clamps what it is
    // given: a stored 3 shows as 5, and the next save writes 5.
    m_pSwitchVideoTime->setRange(5, 60);
    // The order of the two entries is part of the stored data: the index is saved as
    // LocalRecordStreamType and used to select the entry again.
    m_ComStream->addItem(LoadStringFromID(1062));
    m_ComStream->addItem(LoadStringFromID(1063));
    m_pRadioNormal->setText(LoadStringFromID(1066));
    m_pRadioAlarm->setText(LoadStringFromID(1067));
    m_strategyClear->setText(LoadStringFromID(1068));
    m_strategySave->setText(LoadStringFromID(224));
    m_pNewStartrgy->setText(LoadStringFromID(767));
    m_pDelStrategy->setText(LoadStringFromID(54));
    // These four buttons lose the separate object names given in buildForm. A lookup or style rule
    // must use the shared name from here on.
    for (QPushButton* b : {m_pNewStartrgy, m_pDelStrategy, m_strategyClear, m_strategySave})
        b->setObjectName(QStringLiteral("tablebtn"));
    // With Normal checked and both buttons hidden, the user cannot switch the type, so showing or
    // saving a strategy sets its RecordType to 0.
    m_pRadioNormal->setChecked(true);
    m_pRadioNormal->hide();
    m_pRadioAlarm->hide();

    m_pTree->setFocusPolicy(Qt::NoFocus);
    m_pTree->setIconSize(QSize(25, 25));
    m_pTree->setChannelDragEnabled(false);
    m_pTree->header()->hide();
    m_pSchedulesframe->SetRecordType(0);

    // Without a group model there is no proxy and the tree stays empty; later uses of m_pProxy
    // test for that.
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        m_pProxy = new ztTreeModelProxy(true, this);
        m_pProxy->setRexType(4);
        m_pProxy->setDynamicSortFilter(true);
        m_pProxy->setSourceModel(tree);
        m_pProxy->update();
        m_pProxy->sortAToZ();
        m_pTree->setModel(m_pProxy);
        m_pTree->setProxyModel(m_pProxy);
    }
    // Kind 0: the schedule marks (role 365).
    m_pDelegate = new ZTAlarmConfigDelege(0, this);
    m_pTree->setItemDelegate(m_pDelegate);

    // The manager adds a first strategy when it has none. The list can still be empty if that
    // write fails or there is no manager, hence the count test further down.
    if (localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng())
        mng->changescheduleStrategysToListWidget(m_pListWidget);
    repaintTree();
    connect(m_pDelegate, &ZTAlarmConfigDelege::UpDatascheduleView, this, &localrecordscheduleWidget::repaintTree);
    if (m_pListWidget->count() > 0) {
        // Called directly because setCurrentRow does not emit itemClicked.
        itemClickRes(m_pListWidget->item(0));
        m_pListWidget->setCurrentRow(0);
    }

    m_pTableInfoShow->verticalHeader()->hide();
    auto* header = new QHeaderView(Qt::Horizontal, m_pTableInfoShow);
    header->setStretchLastSection(true);
    header->setMouseTracking(true);
    m_pTableInfoShow->setHorizontalHeader(header);
    m_pTableInfoShow->setMouseTracking(true);
    m_pTableInfoShow->setFocusPolicy(Qt::NoFocus);
    m_pTableInfoShow->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTableInfoShow->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableInfoShow->setAlternatingRowColors(true);
    m_pTableInfoShow->setShowGrid(false);
    m_pTableInfoShow->setModel(LocalRecShowModel::getRecShowModel());
    LocalRecOperatModel* table = LocalRecOperatModel::getLocalReModel();
    table->analyseDataChange();
    table->updataTable();
}

void localrecordscheduleWidget::CreateConnect()
{
    // Brings back the result of the schedule save that SaveConcreteStrategy starts; StopWaiting
    // ends the dialog opened there.
    connect(LocalRecOperatModel::getLocalReModel(), &LocalRecOperatModel::dbSchedulesNotify, this,
            &localrecordscheduleWidget::StopWaiting);
    connect(m_pTree, &QTreeView::doubleClicked, this, &localrecordscheduleWidget::clickTreeItemRes);
    connect(m_pListWidget, &QListWidget::itemClicked, this, &localrecordscheduleWidget::itemClickRes);
    connect(m_pNewStartrgy, &QPushButton::clicked, this, &localrecordscheduleWidget::addStrategy);
    connect(m_pDelStrategy, &QPushButton::clicked, this, &localrecordscheduleWidget::delStraTegy);
    connect(m_strategySave, &QPushButton::clicked, this, &localrecordscheduleWidget::SaveConcreteStrategy);
    connect(m_strategyClear, &QPushButton::clicked, this, &localrecordscheduleWidget::ClearSchedule);
    connect(m_pRadioNormal, &QRadioButton::clicked, this, &localrecordscheduleWidget::RecordNormal);
    connect(m_pRadioAlarm, &QRadioButton::clicked, this, &localrecordscheduleWidget::RecordAlarm);
    // Another user may have other channel permissions, so the filter and the tree's channels are
    // brought up to date before the repaint. Passing this as the context drops the connection when
    // the page is destroyed.
    if (ztAccountTableModel* users = Model_ServiceLocator::getUsers())
        connect(users, &ztAccountTableModel::curUserChangeSingal, this, [this] {
            if (m_pProxy)
                m_pProxy->update();
            if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
                tree->AddOrDelChnForPermission();
            repaintTree();
        });
}

void localrecordscheduleWidget::repaintTree()
{
    // A tree view paints on its viewport, so that is what must be updated. The paint is queued,
    // and several calls in a row can merge into one.
    m_pTree->viewport()->update();
}

void localrecordscheduleWidget::itemClickRes(QListWidgetItem* item)
{
    localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng();
    // A null item, as from an empty list, becomes row -1 and ends the call without touching the
    // current strategy.
    const int row = item ? m_pListWidget->row(item) : -1;
    if (!mng || row < 0 || row >= m_pListWidget->count())
        return;
    ZTLocalRecordStrategy* s = mng->getLocalRecordStrategy(row);
    // Set before the early return, so saving has the right target even when the form needs no
    // reload. A null here makes SaveConcreteStrategy warn instead of writing.
    m_pCurStrategy = s;
    // The strategy already shown keeps what the grid holds (unsaved edits).
    if (!s || s->ID == m_lastShownId)
        return;
    m_pSchedulesframe->setData(s->plan);
    m_ComStream->setCurrentIndex(s->LocalRecordStreamType);
    m_pSwitchVideoTime->setValue(s->switchFileTime);
    // The radio buttons decide the type, not the stored value. This changes the strategy in memory
    // only, until the next save.
    s->RecordType = m_pRadioAlarm->isChecked() ? 1 : 0;
    m_pSchedulesframe->SetRecordType(s->RecordType);
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->updateTreeForLocalRecordStategyID(qint64(s->ID));
    m_lastShownId = s->ID;
    repaintTree();
}

void localrecordscheduleWidget::clickTreeItemRes(const QModelIndex& index)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng();
    if (!index.isValid() || !tree || !mng)
        return;
    // The view hands over a proxy index, but the tree model can only resolve its own, so it is
    // mapped back first.
    const QModelIndex source = m_pProxy ? m_pProxy->mapToSource(index) : index;
    ztItemData* node = tree->objectPointFromIndex(source);
    if (!node || node->getTreeItemType() != 3)
        return;
    // An id of -1, or the strategy the tree already has as current, needs no action. The search
    // below widens the id through quint32 to avoid sign extension: -2 is looked up as 4294967294.
    const int id = node->m_nRecordStrategyId;
    if (id == -1 || qint64(id) == tree->m_curRecordStrategyId)
        return;
    // A channel whose strategy is gone (or that only holds alarm and manual
    // recordings) names nothing to show.
    ZTLocalRecordStrategy* s = mng->SearchLocalRecordStrategyById(quint64(quint32(id)));
    if (!s || m_pListWidget->count() == 0)
        return;
    // The list items hold no id, so the strategy is matched by name: the first item with that text
    // wins, and the last item is taken if none matches.
    QListWidgetItem* pick = nullptr;
    for (int i = 0; i < m_pListWidget->count() && !pick; ++i)
        if (m_pListWidget->item(i)->text() == s->Name)
            pick = m_pListWidget->item(i);
    if (!pick)
        pick = m_pListWidget->item(m_pListWidget->count() - 1);
    m_pListWidget->setCurrentItem(pick);
    // Selecting the item in code emits no itemClicked, so the form is loaded by hand.
    itemClickRes(pick);
}

void localrecordscheduleWidget::addStrategy()
{
    localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng();
    if (!mng)
        return;
    if (m_pListWidget->count() >= kMaxStrategies) {
        Msg().warning(LoadStringFromID(554));
        return;
    }
    // One above the highest number in use, so gaps are not filled: with -1 and -3 in the list the
    // new name ends in -4. Deleting the highest one frees its number again.
    int n = 0;
    for (int i = 0; i < m_pListWidget->count(); ++i)
        n = qMax(n, strategyNumber(m_pListWidget->item(i)->text()));
    const QString name = LoadStringFromID(502).arg(QStringLiteral("-") + QString::number(n + 1));
    // The manager has already shown the error, so nothing more is reported. Adding the item only
    // after success keeps list rows and manager indexes aligned.
    if (!mng->addRecordStratrgy(name))
        return;
    auto* item = new QListWidgetItem(name, m_pListWidget);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setSizeHint(QSize(0, 25));
    m_pListWidget->setCurrentItem(item);
    itemClickRes(item);
}

void localrecordscheduleWidget::delStraTegy()
{
    localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng();
    if (!mng)
        return;
    const int row = m_pListWidget->currentRow();
    // The block destroys the dialog before the mutex is taken, so the recorder is not held up
    // while the user decides.
    int result = ResultType_Cancel;
    {
        auto* box = new Widget_ConfirmBox(LoadStringFromID(1071), nullptr, false, QString());
        Dialog_Base dialog(box, LoadStringFromID(45), nullptr, true, 1);
        dialog.activateWindow();
        result = dialog.exec();
    }
    if (result != ResultType_Confirm)
        return;
    // The calls made under this lock must not lock the same mutex again; getLocalRecordStrategy
    // and delRecordStratrgy take none.
    QMutexLocker lock(mng->mutex());
    // The recorder reads the list under this lock: it stays held until the
    // strategy is gone. Its channels are detached only once it is gone from
    // the database: a failed deletion leaves everything as it was.
    const ZTLocalRecordStrategy* gone = mng->getLocalRecordStrategy(row);
    // The id is copied now because the strategy is freed by the deletion. With no row selected it
    // stays -1, and delRecordStratrgy warns and returns false.
    const qint64 goneId = gone ? qint64(gone->ID) : -1;
    if (!mng->delRecordStratrgy(row))
        return;
    // The shown strategy may be the one just freed, so the pointer is dropped before anything can
    // use it.
    m_pCurStrategy = nullptr;
    if (goneId != -1)
        if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
            tree->delTreeForLocalRecordStategyID(goneId);
    // takeItem gives up ownership, so the item is deleted here. The same row has left the
    // manager's list, which keeps the two aligned.
    delete m_pListWidget->takeItem(row);
    // Forgetting the last shown id lets the newly current strategy load into the form. If the list
    // is now empty, the current item is null and m_pCurStrategy stays null.
    m_lastShownId = 0;
    itemClickRes(m_pListWidget->currentItem());
}

void localrecordscheduleWidget::SaveConcreteStrategy()
{
    localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng();
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (m_pListWidget->count() == 0 || !mng || !tree) {
        Msg().warning(LoadStringFromID(1072));
        return;
    }
    if (!m_pCurStrategy) {
        Msg().warning(LoadStringFromID(113));
        return;
    }
    {
        // The recorder may read this strategy from another thread, so the plan and its settings
        // change together under the lock. The block releases it before the database work.
        QMutexLocker lock(mng->mutex());
        std::memcpy(m_pCurStrategy->plan, m_pSchedulesframe->getData(), kPlanBytes);
        m_pCurStrategy->LocalRecordStreamType = m_ComStream->currentIndex();
        m_pCurStrategy->RecordType = m_pRadioNormal->isChecked() ? 0 : 1;
        m_pCurStrategy->switchFileTime = m_pSwitchVideoTime->value();
    }
    QList<quint64> changed;
    QMap<quint64, ztChannelData*> save;
    // Fills both containers with the channels' part of the save; they are handed on only once the
    // strategy itself is written.
    tree->SaveCurRecordStategy(changed, save);
    // On failure no channel schedules are sent and no wait starts, so no dialog is left waiting
    // for an answer.
    if (!mng->SaveLocalRecordConfig(m_pCurStrategy)) {
        Msg().error(LoadStringFromID(1074));
        return;
    }
    LocalRecOperatModel::getLocalReModel()->saveLocalRecordSche(changed, save);
    const QPoint c = getCenterPos();
    startWaitForDialg(c.x(), c.y());
}

// Runs on a user's click, not on setChecked. The strategy changes in memory at once and reaches
// the database with the next save.
void localrecordscheduleWidget::RecordNormal()
{
    if (m_pCurStrategy)
        m_pCurStrategy->RecordType = 0;
    m_pSchedulesframe->SetRecordType(0);
}

void localrecordscheduleWidget::RecordAlarm()
{
    if (m_pCurStrategy)
        m_pCurStrategy->RecordType = 1;
    m_pSchedulesframe->SetRecordType(1);
}

// Empties the grid only: the strategy keeps its plan until Save. Clicking the same strategy again
// does not bring the old cells back, since itemClickRes skips the one already shown.
void localrecordscheduleWidget::ClearSchedule()
{
    const quint8 zero[kPlanBytes] = {};
    m_pSchedulesframe->setData(zero);
}

void localrecordscheduleWidget::SearchFilter()
{
    if (!m_pProxy)
        return;
    // In wildcard syntax * stands for any run of characters and ? for one; case is ignored. The
    // filter runs when the search icon is clicked, not while typing.
    m_pProxy->setRegExp(QRegExp(m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::Wildcard));
    m_pProxy->update();
    // Opens the groups so that matches in collapsed branches can be seen.
    m_pTree->expandAll();
}

void localrecordscheduleWidget::StopWaiting(int code, bool ok)
{
    // Only code 0 answers the save made here; other codes leave the dialog open and show no
    // message.
    if (code != 0)
        return;
    Msg().outcome(ok, LoadStringFromID(1073), LoadStringFromID(1074));
    stopWaitForDialg();
}

QPoint localrecordscheduleWidget::getCenterPos() const
{
    // In screen coordinates: a 1000 by 628 page whose corner is at (100, 50) gives (600, 364).
    return mapToGlobal(QPoint(0, 0)) + QPoint(width() / 2, height() / 2);
}

void localrecordscheduleWidget::startWaitForDialg(int x, int y)
{
    WaitingDialog::runCentred(m_pWaiting, this, x, y);
}

void localrecordscheduleWidget::stopWaitForDialg()
{
    WaitingDialog::finish(m_pWaiting);
}

void localrecordscheduleWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QAbstractItemModel* model = m_pTableInfoShow->model();
    // Without a model the count is 0, and the return below also avoids dividing by it.
    const int n = model ? model->columnCount() : 0;
    if (n <= 0)
        return;
    const int w = m_pTableInfoShow->width();
    m_pTableInfoShow->setColumnWidth(0, 40);
    // Column 0 stays at 40 and the others share the width. With 630 pixels and 5 columns each gets
    // 120, and the header's stretched last section takes up what is left.
    for (int c = 1; c < n; ++c)
        m_pTableInfoShow->setColumnWidth(c, (w - 30) / n);
}
