/*
 * Keeps a list of holidays in memory and shows it three ways: as a table for one year, in a
 * calendar, and as details of the selected day. The list in m_holidays is the source for the other
 * views, so a change to it is followed by handing it to the calendar and rebuilding the table. The
 * year box and the calendar steer each other: a new year moves the calendar date, and a date in
 * another year moves the year box. Where both change together, the year box is set with its
 * signals blocked. Records are found again by their name, which serves as the key in editing,
 * deleting and reselecting.
 */
#include "attendance_holidaysetupwidget.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztappsettings.h"
#include "ztcheckboxheaderview.h"
#include "ztholidayaddwidget.h"
#include "ztholidaycalendar.h"
#include "ztholidaysetupmodel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gives the same month and day in another year. The result is invalid when that day does not exist
// there, as for 29 February moved to 2025, so callers must test isValid before using it.
QDate inYear(const QDate& d, int year)
{
    return QDate(year, d.month(), d.day());
}

// Grades 0 to 2 have their own text; any other number falls back to the last one.
QString levelText(int grade)
{
    switch (grade) {
    case 0: return LoadStringFromID(1727);
    case 1: return LoadStringFromID(1724);
    case 2: return LoadStringFromID(1725);
    default: return LoadStringFromID(1726);
    }
}

} // namespace

// The signals must be connected before the first calendarDateChange. Setting its range lifts the
// year box from 0 to 2000 in init, so this call finds a different year, corrects the box, and
// thereby runs curYearChange for the current year.
Attendance_HolidaySetupWidget::Attendance_HolidaySetupWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Attendance_HolidaySetupWidget"));
    resize(831, 623);
    init();
    createConnect();
    calendarDateChange(QDate::currentDate());
}

void Attendance_HolidaySetupWidget::init()
{
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSpacing(4);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout"));
    left->setSpacing(7);
    auto* tools = new QHBoxLayout;
    tools->setObjectName(QStringLiteral("horizontalLayout"));
    auto tool = [this](const char* name, const char* picture, int text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(60, 25);
        b->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(picture), true)));
        b->setText(LoadStringFromID(text));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return b;
    };
    m_btnAdd = tool("m_btnAdd", "Equipmentmanagement/AddDevice", 767);
    m_btnDelete = tool("m_btnDelete", "Equipmentmanagement/DeleteDevice", 771);
    // Nothing is ticked at the start; from then on the model switches the button through
    // deleteBtnEnableSig.
    m_btnDelete->setEnabled(false);
    m_spinBoxYear = new QSpinBox(this);
    m_spinBoxYear->setObjectName(QStringLiteral("m_spinBoxYear"));
    m_spinBoxYear->setMinimumSize(85, 25);
    m_spinBoxYear->setRange(2000, 2050);
    tools->addWidget(m_btnAdd);
    tools->addWidget(m_btnDelete);
    tools->addStretch(1);
    tools->addWidget(m_spinBoxYear);
    left->addLayout(tools);

    m_pTable = new QTableView(this);
    m_pTable->setObjectName(QStringLiteral("tableView"));
    m_pModel = new ZTHolidaySetupModel(this);
    m_pDelegate = new ZTHolidaySetupDelegate(this);
    m_pHeader = new ZtCheckBoxHeaderView(0, Qt::Horizontal, m_pTable);
    m_pHeader->setMouseTracking(true);
    m_pHeader->setStretchLastSection(true);
    m_pHeader->setSortIndicatorShown(true);
    // A QHeaderView made by hand is not clickable by default, and without this sectionClicked
    // would not be emitted, so sorting by column would not work.
    m_pHeader->setSectionsClickable(true);
    m_pTable->setHorizontalHeader(m_pHeader);
    m_pTable->verticalHeader()->hide();
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setAlternatingRowColors(true);
    m_pTable->setShowGrid(false);
    m_pTable->setMouseTracking(true);
    m_pTable->setFocusPolicy(Qt::NoFocus);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setModel(m_pModel);
    m_pTable->setItemDelegate(m_pDelegate);
    // The call without a section number applies to the existing sections, so it needs the model
    // set above and must come before the exception for column 0, which it would otherwise
    // overwrite.
    m_pHeader->setSectionResizeMode(QHeaderView::Stretch);
    // The checkbox column keeps a fixed 15 pixels while the other columns share the remaining
    // width.
    m_pHeader->setSectionResizeMode(0, QHeaderView::Fixed);
    m_pHeader->resizeSection(0, 15);
    left->addWidget(m_pTable);
    outer->addLayout(left, 1);

    m_btnShow = new QToolButton(this);
    m_btnShow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_btnShow->setMaximumWidth(10);
    m_btnShow->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/show"), true)));
    m_btnShow->setObjectName(QStringLiteral("showorhide"));
    m_btnShow->setStyleSheet(QStringLiteral("background-color: rgb(166, 191, 205); border:0px;"));
    outer->addWidget(m_btnShow);

    m_pRightColumn = new QVBoxLayout;
    m_pRightColumn->setObjectName(QStringLiteral("verticalLayout_3"));
    m_pScroll = new QScrollArea(this);
    m_pScroll->setObjectName(QStringLiteral("scrollArea"));
    m_pScroll->setWidgetResizable(true);
    // Has no parent at first; the scroll area takes ownership in setWidget below.
    auto* msg = new QWidget;
    msg->setObjectName(QStringLiteral("widget_Msg"));
    // The settings may be null, in which case the panel keeps its normal background.
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    if (settings && settings->editionDarkPanel)
        msg->setStyleSheet(QStringLiteral("background-color:#777777"));
    auto* details = new QHBoxLayout(msg);
    details->setObjectName(QStringLiteral("horizontalLayout_2"));
    details->setSpacing(0);
    details->setContentsMargins(20, 15, 20, 5);
    auto* block = new QVBoxLayout;
    block->setObjectName(QStringLiteral("verticalLayout_5"));
    block->setSpacing(10);
    auto* heads = new QVBoxLayout;
    heads->setObjectName(QStringLiteral("verticalLayout_4"));
    heads->setSpacing(30);
    m_labTime = new QLabel(msg);
    m_labTime->setObjectName(QStringLiteral("m_labTime"));
    m_labHint = new QLabel(LoadStringFromID(1721), msg);
    m_labHint->setObjectName(QStringLiteral("m_labHint"));
    for (QLabel* l : {m_labTime, m_labHint})
        l->setStyleSheet(QStringLiteral("QLabel{font-size: 13px;}"));
    heads->addWidget(m_labTime);
    heads->addWidget(m_labHint);
    block->addLayout(heads);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(10);
    auto* names = new QVBoxLayout;
    names->setObjectName(QStringLiteral("verticalLayout_2"));
    names->setSpacing(10);
    names->setContentsMargins(5, 5, -1, -1);
    // Rows 0 to 2 get their texts from calendarDateChange. Row 3 keeps the "..." given here for
    // good and serves as the sign that the day has further holidays.
    for (int i = 0; i < 4; ++i) {
        m_labDetails[i] = new QLabel(QStringLiteral("..."), msg);
        m_labDetails[i]->setObjectName(QStringLiteral("m_labDetails%1").arg(i + 1));
        m_labDetails[i]->setStyleSheet(QStringLiteral("QLabel{font-size: 13px;color:rgb(129,120,137);}"));
        m_labHoliday[i] = new QLabel(QStringLiteral("..."), msg);
        m_labHoliday[i]->setObjectName(QStringLiteral("m_labHoliday%1").arg(i + 1));
        m_labHoliday[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_labHoliday[i]->setStyleSheet(QStringLiteral("QLabel{font-size: 14px;}"));
        names->addWidget(m_labHoliday[i]);
    }
    names->addStretch(1);
    m_labHint2 = new QToolButton(msg);
    m_labHint2->setEnabled(false);
    m_labHint2->setObjectName(QStringLiteral("HolidayToolBtn"));
    m_labHint2->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/Holiday"), true)));
    // Its own text: the number once named for it reads "Extra face pictures".
    m_labHint2->setText(LoadStringFromID(9651));
    m_labHint2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_labHint2->setToolTip(LoadStringFromID(1722));
    // The first detail line shares its row with the overlap hint, so it is placed on its own and
    // the loop below starts at 1.
    auto* first = new QHBoxLayout;
    first->setObjectName(QStringLiteral("horizontalLayout_4"));
    first->setSpacing(30);
    first->addWidget(m_labDetails[0]);
    first->addWidget(m_labHint2);
    grid->addLayout(first, 0, 0);
    for (int i = 1; i < 4; ++i)
        grid->addWidget(m_labDetails[i], i, 0);
    block->addLayout(grid);
    block->addStretch(1);
    details->addLayout(block);
    details->addLayout(names, 1);
    // Comes after the panel has its layout, as QScrollArea requires for the content to be shown
    // and sized properly.
    m_pScroll->setWidget(msg);

    // Inserted at position 0 so that the calendar stands above the details. Its signal is
    // connected later, in createConnect, when the widgets that calendarDateChange writes to exist.
    m_pCalendar = new ZtHolidayCalendar(QDate::currentDate(), this);
    m_pRightColumn->insertWidget(0, m_pCalendar);
    m_pRightColumn->addWidget(m_pScroll);
    outer->addLayout(m_pRightColumn);
}

void Attendance_HolidaySetupWidget::createConnect()
{
    connect(m_pCalendar, &ZtHolidayCalendar::dateChanged, this, &Attendance_HolidaySetupWidget::calendarDateChange);
    connect(m_btnShow, &QToolButton::clicked, this, &Attendance_HolidaySetupWidget::OnBtnShowOrHide);
    // valueChanged has more than one overload in Qt 5, so the int version has to be picked
    // explicitly.
    connect(m_spinBoxYear, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &Attendance_HolidaySetupWidget::curYearChange);
    // This connection and the next join the header checkbox and the row checkboxes in both
    // directions: the model reports its state to the header, and the header passes a change on to
    // the rows.
    connect(m_pModel, &ZTHolidaySetupModel::changeCheckBox, m_pHeader,
            &ZtCheckBoxHeaderView::setCheckState);
    connect(m_pHeader, &ZtCheckBoxHeaderView::checkStateChange, m_pModel, &ZTHolidaySetupModel::changeSubCheckBox);
    connect(m_pTable, &QTableView::clicked, this, &Attendance_HolidaySetupWidget::clickTableItem);
    connect(m_pHeader, &QHeaderView::sectionClicked, m_pModel, &ZTHolidaySetupModel::sortByColumnRes);
    connect(m_btnAdd, &QToolButton::clicked, this, &Attendance_HolidaySetupWidget::addHoliday);
    connect(m_btnDelete, &QToolButton::clicked, this, &Attendance_HolidaySetupWidget::deleteHoliday);
    connect(m_pDelegate, &ZTHolidaySetupDelegate::modifyHoliday, this, &Attendance_HolidaySetupWidget::modifyHoliday);
    connect(m_pModel, &ZTHolidaySetupModel::deleteBtnEnableSig, m_btnDelete, &QToolButton::setEnabled);
    // Column 0 is left out because it holds the checkbox. The name is taken from column 1 of the
    // same row, whichever of the columns 1 to 5 was hit.
    connect(m_pTable, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() >= 1 && index.column() <= 5)
            modifyHoliday(index.sibling(index.row(), 1).data().toString());
    });
}

// Picks the table rows for one year. A one-time holiday belongs to the year of its first day
// alone: one starting on 30 December 2024 is listed under 2024 even if it runs into January.
QList<Holiday_data_> Attendance_HolidaySetupWidget::getEffectiveHoliday(const QList<Holiday_data_>& holidays, int year)
{
    QList<Holiday_data_> out;
    for (const Holiday_data_& h : holidays) {
        if (!h.Annual_cycle) {
            if (h.Date.year() == year)
                out << h;
            continue;
        }
        // A yearly holiday counts from the year of its first date onwards, not before.
        if (h.Date.year() > year)
            continue;
        // A yearly holiday is dropped for a year that lacks one of its days. Three days from 28
        // February 2024 include the 29th, so the holiday is listed for 2024 and 2028 but not for
        // 2025.
        bool valid = true;
        for (int i = 0; i < h.Days && valid; ++i)
            valid = inYear(h.Date.addDays(i), year).isValid();
        if (valid)
            out << h;
    }
    return out;
}

QList<Holiday_data_> Attendance_HolidaySetupWidget::getHolidayLists(const QList<Holiday_data_>& holidays,
                                                                    const QDate& date)
{
    // The store's rule, so the page, the calendar and the calculation agree
    // (a yearly holiday across New Year also covers its January days).
    QList<Holiday_data_> out;
    // The hits keep the order of the list given, which decides which holidays get the three detail
    // rows in calendarDateChange.
    for (const Holiday_data_& h : holidays)
        if (ztAttendanceConfigTable::covers(h, date))
            out << h;
    return out;
}

// Tells whether a holiday shares a day with another one. The holiday must already be in the list:
// the one-time branch counts it among the hits, so two hits on a day mean itself and one other.
bool Attendance_HolidaySetupWidget::isHolidayOverlap(const Holiday_data_& h, const QList<Holiday_data_>& holidays)
{
    if (!h.Annual_cycle) {
        // A one-time holiday has fixed dates, so walking through them is enough; yearly entries in
        // the list are counted by the same rule.
        for (int i = 0; i < h.Days; ++i)
            if (getHolidayLists(holidays, h.Date.addDays(i)).size() >= 2)
                return true;
        return false;
    }
    for (const Holiday_data_& e : holidays) {
        // Skips the record itself, recognised by its name.
        if (e.Holiday == h.Holiday)
            continue;
        // With just these two in the list, two hits on a day mean that both cover it, and other
        // holidays cannot disturb the count.
        const QList<Holiday_data_> pair{e, h};
        if (e.Annual_cycle) {
            // Two yearly holidays can meet only once both have begun, so the search starts at the
            // later first year and tries at most four years in a row: first years 2022 and 2025
            // give 2025 to 2028.
            const int y = std::max(h.Date.year(), e.Date.year());
            QDate d = e.Date;
            for (int k = 0; k < 4; ++k) {
                if (!d.isValid())
                    break;
                d = inYear(d, y + k);
                if (!d.isValid() || !d.addDays(e.Days - 1).isValid())
                    continue;
                for (int j = 0; j < e.Days; ++j)
                    if (getHolidayLists(pair, d.addDays(j)).size() >= 2)
                        return true;
            }
        } else {
            // The other holiday happens once, so its own dates are the only ones where the two can
            // meet.
            for (int j = 0; j < e.Days; ++j)
                if (getHolidayLists(pair, e.Date.addDays(j)).size() >= 2)
                    return true;
        }
    }
    return false;
}

// Replaces the whole list. An empty list is ignored and leaves the page as it was.
void Attendance_HolidaySetupWidget::setHolidayData(const QList<Holiday_data_>& holidays)
{
    if (holidays.isEmpty())
        return;
    m_holidays = holidays;
    {
        // The signal is blocked so that curYearChange does not rebuild the table halfway; the
        // calendar gets the new list first and the table is filled once below.
        const QSignalBlocker block(m_spinBoxYear);
        m_spinBoxYear->setValue(m_holidays.first().Date.year());
    }
    m_pCalendar->setHoliday(m_holidays);
    refreshTable(true);
}

// Rebuilds the table for the year in the box. Callers that want to select a particular row
// themselves pass false.
void Attendance_HolidaySetupWidget::refreshTable(bool selectFirst)
{
    m_pModel->setHolidayData(getEffectiveHoliday(m_holidays, m_spinBoxYear->value()));
    if (selectFirst && m_pModel->rowCount() > 0) {
        const QModelIndex first = m_pModel->index(0, 0);
        m_pTable->setCurrentIndex(first);
        // Setting the current index from code does not emit clicked, so the slot is called
        // directly to move the calendar along.
        clickTableItem(first);
    }
}

// Shows the editor as a modal dialog, empty for a null current and filled from it otherwise. The
// result is written only on confirmation, so a caller must not use it when this returns false.
bool Attendance_HolidaySetupWidget::runEditor(const Holiday_data_* current, Holiday_data_& result)
{
    QStringList names;
    // When an existing holiday is edited, its own name is in this list too.
    for (const Holiday_data_& h : qAsConst(m_holidays))
        names << h.Holiday;
    auto* editor = new ztHolidayAddWidget(names);
    if (current)
        editor->setHolidayConfig(*current);
    auto* dialog = new Dialog_Base(editor, LoadStringFromID(767), nullptr, true, 0);
    const bool confirmed = dialog->exec() == ResultType_Confirm;
    // The values are copied out of the editor before the dialog is deleted.
    if (confirmed)
        result = editor->getHolidayConfig();
    delete dialog;
    return confirmed;
}

// Common ending of adding and modifying. The record must already stand in m_holidays, because the
// overlap check, the calendar and the table work from that list.
void Attendance_HolidaySetupWidget::afterEdit(const Holiday_data_& record)
{
    // An overlap gives a warning but does not undo the edit.
    if (isHolidayOverlap(record, m_holidays))
        Msg().warning(LoadStringFromID(1741));
    m_pCalendar->setHoliday(m_holidays);
    if (record.Date.year() != m_spinBoxYear->value()) {
        // Blocked because curYearChange would select the first row and move the calendar there,
        // while the edited record is the one to end up selected.
        const QSignalBlocker block(m_spinBoxYear);
        m_spinBoxYear->setValue(record.Date.year());
    }
    refreshTable(false);
    // The row has to be looked up by name, since its place in the table need not match its place
    // in the list.
    for (int row = 0; row < m_pModel->rowCount(); ++row) {
        const QModelIndex index = m_pModel->index(row, 0);
        if (m_pModel->index(row, 1).data().toString() == record.Holiday) {
            m_pTable->setCurrentIndex(index);
            clickTableItem(index);
        }
    }
}

void Attendance_HolidaySetupWidget::addHoliday()
{
    Holiday_data_ record;
    if (!runEditor(nullptr, record))
        return;
    m_holidays << record;
    afterEdit(record);
}

void Attendance_HolidaySetupWidget::modifyHoliday(const QString& name)
{
    int at = -1;
    // The condition on at ends the loop at the first match, so at most one record is edited.
    for (int i = 0; i < m_holidays.size() && at < 0; ++i)
        if (m_holidays.at(i).Holiday == name)
            at = i;
    if (at < 0)
        return;
    Holiday_data_ record;
    // A copy, so the pointer handed to the editor does not depend on the list while the dialog is
    // open.
    const Holiday_data_ current = m_holidays.at(at);
    if (!runEditor(&current, record))
        return;
    // Replaced in place, which keeps the order of the list even when the name was changed.
    m_holidays[at] = record;
    afterEdit(record);
}

void Attendance_HolidaySetupWidget::deleteHoliday()
{
    for (const QString& name : m_pModel->getDeleteHoliday())
        for (int i = 0; i < m_holidays.size(); ++i)
            if (m_holidays.at(i).Holiday == name) {
                m_holidays.removeAt(i);
                // Leaves the inner loop at once: removeAt shifts the later entries, and one ticked
                // name stands for one record.
                break;
            }
    m_pCalendar->setHoliday(m_holidays);
    refreshTable(true);
}

void Attendance_HolidaySetupWidget::curYearChange(int year)
{
    const QDate d = m_pCalendar->getCurDate();
    // addYears turns 29 February into the 28th where the year has no leap day, so 29 February 2024
    // becomes 28 February 2025, unlike inYear, which would give an invalid date.
    m_pCalendar->setCurDate(d.addYears(year - d.year()));
    // Selects the first row as well, so if the year has holidays the calendar is then sent on to
    // the one in that row.
    refreshTable(true);
}

// Moves the calendar to the first day of the row's holiday within the shown year: a yearly holiday
// from 1 October 2020 leads to 1 October 2024 when the box says 2024. Only the row of the index
// matters, and a day that does not exist in that year leaves the calendar where it is.
void Attendance_HolidaySetupWidget::clickTableItem(const QModelIndex& index)
{
    const QDate first = m_pModel->index(index.row(), 4).data(ZTHolidaySetupModel::kCheckRole).toDate();
    const QDate moved = inYear(first, m_spinBoxYear->value());
    if (moved.isValid())
        m_pCalendar->setCurDate(moved);
}

void Attendance_HolidaySetupWidget::calendarDateChange(const QDate& date)
{
    // A date in another year first goes to the year box. Its change runs curYearChange, which
    // rebuilds the table and sets the calendar again, so this call stops before writing details
    // for a date that may be replaced.
    if (date.year() != m_spinBoxYear->value()) {
        m_spinBoxYear->setValue(date.year());
        return;
    }
    m_labTime->setText(date.toString(QStringLiteral("yyyy/MM/dd")));
    const QList<Holiday_data_> found = getHolidayLists(m_holidays, date);
    // Everything is hidden first, so rows left from a day with more holidays do not remain.
    for (int i = 0; i < 4; ++i) {
        m_labHoliday[i]->hide();
        m_labDetails[i]->hide();
    }
    m_labHint2->hide();
    if (found.isEmpty()) {
        m_labDetails[0]->setText(LoadStringFromID(1723));
        m_labDetails[0]->show();
        return;
    }
    for (int i = 0; i < found.size(); ++i) {
        // A fourth hit shows the "..." row instead of its name and ends the loop: with five
        // holidays on a day, three are named and the dots stand for the other two.
        if (i == 3) {
            m_labHoliday[3]->show();
            m_labDetails[3]->show();
            break;
        }
        const Holiday_data_& h = found.at(i);
        m_labHoliday[i]->setText(h.Holiday);
        m_labDetails[i]->setText(
            QStringLiteral("%1 %2 %3").arg(h.Holiday, LoadStringFromID(1728), levelText(h.Grade)));
        m_labHoliday[i]->show();
        m_labDetails[i]->show();
        // Reached only with at least two holidays on the day, so the hint appears once there is an
        // overlap.
        if (i == 1)
            m_labHint2->show();
    }
}

void Attendance_HolidaySetupWidget::OnBtnShowOrHide()
{
    // isHidden reports the explicit hide of the scroll area, not whether it can be seen at the
    // moment, so the test holds even while the page itself is not visible. The calendar is
    // switched together with it and needs no test.
    if (m_pScroll->isHidden()) {
        m_pScroll->show();
        m_pCalendar->show();
        m_btnShow->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/show"), true)));
    } else {
        m_pScroll->hide();
        m_pCalendar->hide();
        m_btnShow->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/hide"), true)));
    }
}
