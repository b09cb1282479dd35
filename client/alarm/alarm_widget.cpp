#include "alarm_widget.h"

#include "cxmllanguage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QTableView* makeTable(QWidget* parent, const QList<int>& headers)
{
    auto* view = new QTableView(parent);
    auto* model = new QStandardItemModel(0, headers.size(), view);
    for (int i = 0; i < headers.size(); ++i)
        model->setHeaderData(i, Qt::Horizontal, LoadStringFromID(headers.at(i)));
    view->setModel(model);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    return view;
}
} // namespace

alarm_widget::alarm_widget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("alarm_widget"));
    m_pMotionFilter = new QCheckBox(LoadStringFromID(5110), this);
    m_pIoFilter = new QCheckBox(LoadStringFromID(5108), this);
    m_pIoFilter->setObjectName(QStringLiteral("IoAlarmFilter"));
    m_pPirFilter = new QCheckBox(LoadStringFromID(5109), this);
    m_pPirFilter->setObjectName(QStringLiteral("PirAlarmFilter"));
    for (QCheckBox* c : {m_pMotionFilter, m_pIoFilter, m_pPirFilter})
        c->setChecked(true);

    m_pPages = new QStackedWidget(this);
    m_pAlarmTable = makeTable(this, {5111, 5112, 5113, 5114});
    m_pEventTable = makeTable(this, {5111, 5112, 5113, 5114});
    m_pPages->addWidget(m_pAlarmTable);
    m_pPages->addWidget(m_pEventTable);

    auto* filters = new QHBoxLayout();
    filters->addWidget(m_pMotionFilter);
    filters->addWidget(m_pIoFilter);
    filters->addWidget(m_pPirFilter);
    filters->addStretch();
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 2, 4, 2);
    box->addLayout(filters);
    box->addWidget(m_pPages, 1);
}

void alarm_widget::setCurrentIndex(int index)
{
    m_pPages->setCurrentIndex(index);
}

int alarm_widget::currentIndex() const
{
    return m_pPages->currentIndex();
}

void alarm_widget::setColumnWidth()
{
    ++m_nWidthResets;
    for (QTableView* v : {m_pAlarmTable, m_pEventTable})
        for (int c = 0; c + 1 < v->model()->columnCount(); ++c)
            v->setColumnWidth(c, 200);
}

void alarm_widget::SetHideIoAlarm()
{
    m_pIoFilter->hide();
}

void alarm_widget::SetHidePirAlarm()
{
    m_pPirFilter->hide();
}
