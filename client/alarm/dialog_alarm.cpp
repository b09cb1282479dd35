/*
 * Builds a red clickable strip that announces pending urgent alarms and, on a click, the table
 * that lists them. The bar inside the strip only raises signals; the widget around it holds the
 * entries and decides what a click or a close does to them. A report goes in through
 * inSertAlarmList and is copied into the table by openAlarmlist. It leaves the pending list when
 * the table is closed, when a newer report of the same device and kind replaces it, or when the
 * strip's close button drops them all.
 */
#include "dialog_alarm.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "resfun.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

namespace {

// Pixel widths in column order: number, kind, device, time, detail. The 200 of the last column
// gives way to the header's stretch of its last section.
const int kListWidths[] = {60, 130, 130, 130, 200};

} // namespace

// --- Dialog_AlarmBar ----------------------------------------------------------

Dialog_AlarmBar::Dialog_AlarmBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("m_pTitleBar"));
    setFixedSize(252, 32);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setStyleSheet(QStringLiteral("background: #e43333;color: white;"));
    m_pIcon = new QLabel(this);
    m_pIcon->setStyleSheet(QStringLiteral("background: transparent;"));
    m_pIcon->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("common/CustomDialog/urgentAlarm"), true)));
    m_pClose = new QToolButton(this);
    m_pClose->setObjectName(QStringLiteral("toolbutton"));
    m_pClose->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("common/CustomDialog/dialog-closebutton"), true)));
    m_pTitle = new QLabel(this);
    // The title stays out of the layout so that it is centred on the whole strip, whatever room
    // the icon and the button take; resizeEvent places it.
    m_pTitle->setFixedWidth(200);
    m_pTitle->setAlignment(Qt::AlignCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 10, 8);
    row->addWidget(m_pIcon);
    row->addStretch();
    row->addWidget(m_pClose);
    connect(m_pClose, &QToolButton::clicked, this, &Dialog_AlarmBar::closeRequest);
}

void Dialog_AlarmBar::setTitle(const QString& title)
{
    m_pTitle->setText(title);
}

QString Dialog_AlarmBar::title() const
{
    return m_pTitle->text();
}

void Dialog_AlarmBar::mousePressEvent(QMouseEvent* event)
{
    // The close button consumes its own clicks, so a left press on it does not open the list.
    if (event->button() == Qt::LeftButton) {
        qCDebug(ztDebugLog) << "show Alarm info";
        emit ViewAlarm();
    }
    QFrame::mousePressEvent(event);
}

void Dialog_AlarmBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // With the strip 252 wide and the title 200, the title starts at (252 - 200) / 2 = 26. Qt
    // holds back the resize event of a hidden widget until it is shown, so the size set early in
    // the constructor does not reach this line before m_pTitle exists.
    m_pTitle->move((width() - m_pTitle->width()) / 2, (height() - m_pTitle->height()) / 2);
}

// --- AlarmListDialog ----------------------------------------------------------

AlarmListDialog::AlarmListDialog(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("AlarmListDialog"));
    setWindowTitle(QStringLiteral("Form"));
    resize(700, 300);
    setMinimumSize(700, 300);
    m_pTable = new QTableView(this);
    m_pTable->setObjectName(QStringLiteral("m_pAlarm"));
    m_pTable->setMinimumSize(700, 300);
    m_pTable->setObjectName(QStringLiteral("urgentAlarmTable"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_pTable, 0, 0);

    m_pModel = new QStandardItemModel(0, 5, this);
    const int headers[] = {157, 12, 10, 11, 7500};
    for (int c = 0; c < 5; ++c) {
        auto* h = new QStandardItem(LoadStringFromID(headers[c]));
        h->setData(int(Qt::AlignVCenter), Qt::TextAlignmentRole);
        m_pModel->setHorizontalHeaderItem(c, h);
    }
    m_pTable->setModel(m_pModel);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setFocusPolicy(Qt::NoFocus);
    // The view does not own its delegate; the table as parent gets it deleted.
    m_pTable->setItemDelegate(new QStyledItemDelegate(m_pTable));
    m_pTable->setShowGrid(false);
    // No sort until a header click: the list keeps its arrival order.
    m_pTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the indicator's column, so the -1 has to be set before
    // this call.
    m_pTable->setSortingEnabled(true);
    m_pTable->horizontalHeader()->setSortIndicatorShown(true);
    m_pTable->verticalHeader()->hide();
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pTable->horizontalHeader()->setHighlightSections(false);
    m_pTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pTable->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setColumnWidth();
}

void AlarmListDialog::setColumnWidth()
{
    for (int c = 0; c < 5; ++c)
        m_pTable->setColumnWidth(c, kListWidths[c]);
}

void AlarmListDialog::toRowItems(const QList<EagerAlarm>& list)
{
    // Rows go in oldest first; the table sorts only on a header click.
    for (const EagerAlarm& e : list) {
        QList<QStandardItem*> row;
        auto* n = new QStandardItem();
        // The number is stored as an int, not as text, so a sort on this column puts 10 after 9
        // and not between 1 and 2. It is taken before the append: the first row gets 0 + 1 = 1.
        n->setData(m_pModel->rowCount() + 1, Qt::DisplayRole);
        row << n << new QStandardItem(e.kind) << new QStandardItem(e.device) << new QStandardItem(e.time)
            << new QStandardItem(e.detail);
        m_pModel->appendRow(row);
    }
}

// --- Dialog_Alarm -------------------------------------------------------------

Dialog_Alarm::Dialog_Alarm(const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Dialog_Alarm"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(252, 32);
    m_pTitleBar = new Dialog_AlarmBar(this);
    m_pTitleBar->setTitle(title);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_pTitleBar, 0, 0);
    connect(m_pTitleBar, &Dialog_AlarmBar::closeRequest, this, &Dialog_Alarm::closeDialog);
    connect(m_pTitleBar, &Dialog_AlarmBar::ViewAlarm, this, &Dialog_Alarm::openAlarmlist);
}

QString Dialog_Alarm::title() const
{
    return m_pTitleBar->title();
}

void Dialog_Alarm::inSertAlarmList(EagerAlarm alarm)
{
    // Walks backwards so that a removal does not shift the entries still to be visited. The list
    // thus holds at most one entry per device and kind, with the latest report at the end.
    for (int i = m_entries.size() - 1; i >= 0; --i)
        if (m_entries.at(i).device == alarm.device && m_entries.at(i).kind == alarm.kind)
            m_entries.removeAt(i);
    m_entries.append(alarm);
}

void Dialog_Alarm::closeDialog()
{
    m_entries.clear();
    hide();
}

void Dialog_Alarm::openAlarmlist()
{
    hide();
    // The modal dialog below runs an event loop in which new reports can change m_entries, so what
    // is shown is kept as a copy.
    const QList<EagerAlarm> shown = m_entries;
    auto* list = new AlarmListDialog();
    list->toRowItems(shown);
    Dialog_Base frame(list, LoadStringFromID(1), nullptr, true, 1);
    frame.activateWindow();
    frame.raise();
    // Only the result -1 acknowledges; with another result the entries stay pending.
    if (frame.exec() != -1)
        return;
    // Acknowledge only what was shown: entries that came meanwhile stay.
    for (const EagerAlarm& e : shown) {
        // All four texts must match. If an entry shown with time 10:00 was replaced by one of
        // 10:05 while the list was open, the times differ and the newer one stays pending.
        for (int i = 0; i < m_entries.size(); ++i) {
            const EagerAlarm& p = m_entries.at(i);
            if (p.time == e.time && p.device == e.device && p.kind == e.kind && p.detail == e.detail) {
                // The reference p is no longer valid after the removal, so the inner loop ends at
                // once.
                m_entries.removeAt(i);
                break;
            }
        }
    }
}
