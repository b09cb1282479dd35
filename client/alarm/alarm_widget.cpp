/*
 * Builds the alarm panel from two tables, a filter row and the click handling, while the rows
 * themselves live in shared models that the panel only displays. A change of a filter box makes
 * the panel collect the types of the checked boxes and hand that list to the alarm model, after
 * which the column widths are set again. In the other direction the alarm model's signals restore
 * the header's sort mark, reset widths and suspend painting during a burst of new rows. Events are
 * kept as a list of objects from which the event table's rows can be rebuilt.
 */
#include "alarm_widget.h"

#include "alarm_tablemodel.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "widget_menu_openpicture.h"
#include "ztappsettings.h"
#include "ztdevparamwrap.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMutex>
#include <QPixmap>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

void setUpTable(QTableView* view)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::NoFocus);
    // The view does not take ownership of a delegate, so the view is passed as its parent to have
    // it freed.
    view->setItemDelegate(new QStyledItemDelegate(view));
    view->setShowGrid(false);
    view->setSortingEnabled(true);
    view->horizontalHeader()->setSortIndicatorShown(true);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setHighlightSections(false);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

} // namespace

// --- Widget_StatusBottom --------------------------------------------------------

Widget_StatusBottom::Widget_StatusBottom(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Widget_StatusBottom"));
    // The order matters: CreateWidget fills m_boxes, which the next two calls read, the last one
    // by fixed index.
    CreateWidget();
    CreateLayout();
    applyVisibility();
}

// The position in these arrays becomes the index in m_boxes, on which applyVisibility,
// checkedTypes and the 1-based box() rely. A box inserted in the middle would shift the meaning of
// the later ones.
void Widget_StatusBottom::CreateWidget()
{
    const int texts[] = {148, 307, 189, 5, 110, 1435};
    const char* names[] = {"MotionAlarmFilter", "VideoLossFilter", "PirAlarmFilter",
                           "IoAlarmFilter",     "SmartAlarmFilter", "PersonAlarmFilter"};
    for (int i = 0; i < 6; ++i) {
        auto* box = new QCheckBox(LoadStringFromID(texts[i]), this);
        box->setObjectName(QLatin1String(names[i]));
        // Checked before the connection is made, so the initial state does not emit stateChanged.
        box->setChecked(true);
        connect(box, &QCheckBox::stateChanged, this, &Widget_StatusBottom::stateChanged);
        m_boxes << box;
    }
}

void Widget_StatusBottom::CreateLayout()
{
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    for (QCheckBox* b : m_boxes)
        row->addWidget(b);
    row->addStretch();
}

// Runs once, from the constructor, so the login type, the device and the settings must be in place
// before the panel is made. The boxes at index 0 and 2 are not touched here.
void Widget_StatusBottom::applyVisibility()
{
    const ZTAppSettings* s = ZTAppSettings::instance();
    const bool restricted = s->restrictAlarmFilters;
    const bool devLogin = Model_ServiceLocator::zt_nLoginType == 1;
    DeviceIteminfo* dev = devLogin ? Model_ServiceLocator::getDevForDevLogin() : nullptr;
    ZTDevParamWrap* caps = dev ? dev->m_pParamWrap : nullptr;

    // Shown only when the filters are not restricted. With a device login a known device must also
    // be neither wireless nor an IPC; without its parameters only a known IPC hides the box.
    bool videoLoss = !restricted;
    if (videoLoss && devLogin) {
        if (caps)
            videoLoss = !caps->isWirelessDev() && !dev->isIPCDevice();
        else
            videoLoss = !(dev && dev->isIPCDevice());
    }
    // The default is the reverse of video loss: with a device login, missing parameters hide this
    // box instead of showing it.
    bool io = true;
    if (devLogin)
        io = caps && caps->isSupportIOAlarm();
    bool person = false;
    // caps is set only when dev is, so dev needs no test of its own here. An empty model setting
    // is skipped, or it would match a device whose model is empty too.
    if (restricted && caps) {
        const QString model = dev->m_EquipmentType;
        for (const QString& m : {s->personFilterModel1.value(), s->personFilterModel2.value()})
            if (!m.isEmpty() && m == model)
                person = true;
    }
    m_boxes.at(1)->setVisible(videoLoss);
    m_boxes.at(3)->setVisible(io);
    m_boxes.at(4)->setVisible(!restricted);
    m_boxes.at(5)->setVisible(person);
}

// Builds the list afresh from every box, in an order that differs from that of m_boxes: with all
// six checked it is 0, 2, 9, 1, 8, 4, 16. With none checked it is empty.
QList<int> Widget_StatusBottom::checkedTypes() const
{
    // Hidden boxes keep their state and their types still count.
    QList<int> types;
    if (m_boxes.at(0)->isChecked())
        types << 0;
    if (m_boxes.at(1)->isChecked())
        types << 2 << 9;
    if (m_boxes.at(3)->isChecked())
        types << 1;
    if (m_boxes.at(2)->isChecked())
        types << 8;
    if (m_boxes.at(4)->isChecked())
        types << 4;
    if (m_boxes.at(5)->isChecked())
        types << 16;
    return types;
}

// --- Model_Events ----------------------------------------------------------------

Model_Event::Model_Event(const QString& eventText, QObject* parent)
    : QObject(parent), time(QDateTime::currentDateTime()), text(eventText)
{
}

// Makes new items on each call, because the model that receives a row owns and deletes its items.
// The event itself stays and can yield its row again.
QList<QStandardItem*> Model_Event::toRowItems() const
{
    return {new QStandardItem(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))), new QStandardItem(text)};
}

Model_Events::Model_Events()
{
    m_pModel = new QStandardItemModel(0, 2, this);
}

// The lock covers only the creation and the return of the pointer. addEvent and refresh take none,
// and as views show this model, they belong on the GUI thread.
Model_Events* Model_Events::getETModel()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    static Model_Events* events = new Model_Events();
    return events;
}

// The list grows at its end while the row goes in at the top, so the newest event is the first row
// until a header click sorts the table.
void Model_Events::addEvent(const QString& text)
{
    auto* e = new Model_Event(text, this);
    m_events << e;
    m_pModel->insertRow(0, e->toRowItems());
}

void Model_Events::refresh()
{
    // Clearing also drops the columns and header items, so both are set up again before any row
    // goes in.
    m_pModel->clear();
    m_pModel->setColumnCount(2);
    const int headers[] = {52, 48};
    for (int c = 0; c < 2; ++c) {
        auto* h = new QStandardItem(LoadStringFromID(headers[c]));
        h->setData(int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
        m_pModel->setHorizontalHeaderItem(c, h);
    }
    // Walking from oldest to newest and inserting at row 0 gives the same order as addEvent:
    // events A, B, C end up as C, B, A.
    for (Model_Event* e : m_events)
        m_pModel->insertRow(0, e->toRowItems());
}

// --- alarm_widget ------------------------------------------------------------------

void (*alarm_widget::s_openVideo)(const QString& file) = nullptr;

alarm_widget::alarm_widget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("alarm_widget"));
    m_pAlarmTable = new alarm_tableview(this);
    m_pAlarmTable->setObjectName(QStringLiteral("AlarmTable"));
    m_pEventTable = new alarm_tableview(this);
    m_pEventTable->setObjectName(QStringLiteral("EventTable"));
    setUpTable(m_pAlarmTable);
    setUpTable(m_pEventTable);
    alarm_tablemodel* table = alarm_tablemodel::getATModel();
    // Times on one line: the column fits them.
    m_pAlarmTable->setWordWrap(false);
    // Without the model the alarm table stays empty; setColumnWidth and clicked both cope with
    // that.
    if (table) {
        m_pAlarmTable->setModel(table->model());
        // The model keeps the header's sort for the rows it adds and rebuilds.
        connect(m_pAlarmTable->horizontalHeader(), &QHeaderView::sortIndicatorChanged, table,
                &alarm_tablemodel::setSortOrder);
        // Clearing the rows drops the header's mark: it shows the kept sort again.
        connect(table, &alarm_tablemodel::rowsRebuilt, this, [this, table] {
            if (table->sortColumn() >= 0)
                m_pAlarmTable->horizontalHeader()->setSortIndicator(table->sortColumn(), table->sortOrder());
        });
        connect(table, &alarm_tablemodel::SetTableColumnWidth, this, &alarm_widget::setColumnWidth);
        // Enabling the viewport again repaints it once with every row the drain added.
        connect(table, &alarm_tablemodel::viewsHeld, this,
                [this](bool held) { m_pAlarmTable->viewport()->setUpdatesEnabled(!held); });
    }
    // A view does not own its model, so the shared event model outlives this panel.
    m_pEventTable->setModel(Model_Events::getETModel()->model());
    m_pEventTable->setColumnWidth(0, 130);

    m_pPages = new QStackedWidget(this);
    m_pPages->addWidget(m_pAlarmTable);
    m_pPages->addWidget(m_pEventTable);
    m_pPages->setCurrentIndex(0);
    m_pBottom = new Widget_StatusBottom(this);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(1, 0, 1, 0);
    box->setSpacing(0);
    box->addWidget(m_pPages, 1);
    box->addWidget(m_pBottom);

    connect(m_pAlarmTable, &QTableView::clicked, this, &alarm_widget::clicked);
    connect(m_pBottom, &Widget_StatusBottom::stateChanged, this, &alarm_widget::stateChanged);
    // Needs the model set above, since the number of columns is taken from it.
    setColumnWidth();
}

void alarm_widget::setCurrentIndex(int index)
{
    m_pPages->setCurrentIndex(index);
}

int alarm_widget::currentIndex() const
{
    return m_pPages->currentIndex();
}

// Sets the fixed widths again, overriding what the user dragged, and counts each call for
// columnWidthResets().
void alarm_widget::setColumnWidth()
{
    ++m_nWidthResets;
    const int n = m_pAlarmTable->model() ? m_pAlarmTable->model()->columnCount() : 0;
    for (int c = 0; c < n && c < AlarmColumns; ++c)
        m_pAlarmTable->setColumnWidth(c, kAlarmColumns[c].width);
    // A time in this font may be wider than its 130 pixels.
    const int time = m_pAlarmTable->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16;
    // Only ever widens: a text of 121 pixels plus 16 gives 137 and replaces 130, while 110 plus 16
    // gives 126 and leaves 130.
    if (n > AlarmColTime && time > m_pAlarmTable->columnWidth(AlarmColTime))
        m_pAlarmTable->setColumnWidth(AlarmColTime, time);
}

// The state passed in is ignored, as the model takes the complete list of types and not a single
// change.
void alarm_widget::stateChanged(int)
{
    if (alarm_tablemodel* t = alarm_tablemodel::getATModel())
        t->setShowAlarmType(m_pBottom->checkedTypes());
    setColumnWidth();
}

void alarm_widget::clicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The cast gives null when the table has no model, so itemOfRow must accept null.
    auto* model = qobject_cast<QStandardItemModel*>(m_pAlarmTable->model());
    alarm_modelitem* item = alarm_tablemodel::itemOfRow(model, index.row());
    if (!item)
        return;
    if (index.column() == AlarmColPicture) {
        if (item->capturePath.isEmpty())
            return;
        QString path = item->capturePath;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!QFileInfo::exists(path)) {
            Msg().error(LoadStringFromID(32).arg(path));
            return;
        }
        // Emitted first, which does nothing without a receiver. A connected receiver then replaces
        // the built-in viewer below, so the picture does not open twice.
        emit openPicture(QFileInfo(path).absoluteFilePath());
        if (receivers(SIGNAL(openPicture(QString))) > 0)
            return;
        // The picture viewer, without blocking; the alarm widget owns it.
        auto* viewer = new Widget_Menu_OpenPicture(nullptr, nullptr);
        auto* frame = new Dialog_Base(viewer, LoadStringFromID(168), this, false, 0);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        viewer->openNewPicture(QFileInfo(path).absoluteFilePath());
        frame->show();
    } else if (index.column() == AlarmColRecord) {
        // The recording path is passed on as stored, without the slash conversion and existence
        // check made for pictures. Until s_openVideo is set, the click does nothing.
        if (!item->recordPath.isEmpty() && s_openVideo)
            s_openVideo(item->recordPath);
    }
}

// Position 4 is index 3 in m_boxes. Hiding leaves the box checked, so type 1 still reaches the
// model.
void alarm_widget::SetHideIoAlarm()
{
    m_pBottom->box(4)->hide();
}

// Position 3 is index 2, and type 8 likewise stays in the list while the box is checked.
void alarm_widget::SetHidePirAlarm()
{
    m_pBottom->box(3)->hide();
}
