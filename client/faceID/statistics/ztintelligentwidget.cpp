#include "ztintelligentwidget.h"

#include "cxmllanguage.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QListWidget>

ztIntelligentWidget::ztIntelligentWidget(QWidget* parent) : QWidget(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("ztIntelligentWidget"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(218, 418);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("IntelligentListWidget"));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_pList, 0, 0);
    addRow(LoadStringFromID(230), -1);
    connect(m_pList, &QListWidget::itemClicked, this, &ztIntelligentWidget::OnListItemClicked);
}

QListWidgetItem* ztIntelligentWidget::addRow(const QString& text, qint64 code)
{
    auto* item = new QListWidgetItem(text, m_pList);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setSizeHint(QSize(0, 30));
    item->setCheckState(Qt::Checked);
    m_codes.insert(item, code);
    return item;
}

void ztIntelligentWidget::updateListItem(QMap<QString, long long> types)
{
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        addRow(it.key(), it.value());
}

void ztIntelligentWidget::OnListItemClicked(QListWidgetItem* item)
{
    const int rows = m_pList->count();
    QListWidgetItem* all = m_pList->item(0);
    if (item != all) {
        int checked = 0;
        for (int i = 1; i < rows; ++i)
            checked += m_pList->item(i)->checkState() == Qt::Checked ? 1 : 0;
        all->setCheckState(checked == rows - 1 ? Qt::Checked : Qt::Unchecked);
    } else {
        for (int i = 1; i < rows; ++i)
            m_pList->item(i)->setCheckState(all->checkState());
    }
    QMap<QString, qint64> out;
    for (int i = 0; i < rows; ++i) {
        QListWidgetItem* row = m_pList->item(i);
        if (row->checkState() == Qt::Checked)
            out.insert(row->text(), m_codes.value(row, 0));
    }
    emit clickedGroup(out);
}

void ztIntelligentWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}
