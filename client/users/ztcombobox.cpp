#include "ztcombobox.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_confirmbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

ZTComboBoxItem::ZTComboBoxItem(const QString& text, qint64 id, QWidget* parent, bool deletable)
    : QWidget(parent)
    , m_id(id)
{
    m_pLabText = new QLabel(text, this);
    m_pLabText->setObjectName(QStringLiteral("ZTComboBoxItemText"));
    m_pBtnDelete = new SSToolButton(this, false);
    m_pBtnDelete->setObjectName(QStringLiteral("ZTComboBoxItemDelete"));
    m_pBtnDelete->setIconSize(QSize(16, 16));
    m_pBtnDelete->setFixedSize(16, 16);
    m_pBtnDelete->setStyleSheet(QStringLiteral("background:transparent;"));
    m_pBtnDelete->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("common/tab_close"), true), 3, 16, 6, 0);
    m_pBtnDelete->setVisible(deletable);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(5);
    row->addWidget(m_pLabText);
    row->addStretch();
    row->addWidget(m_pBtnDelete);
    connect(m_pBtnDelete, &QToolButton::clicked, this, [this] { emit SignalRemoveItem(m_id); });
}

QString ZTComboBoxItem::getItemStr() const
{
    return m_pLabText->text();
}

void ZTComboBoxItem::mousePressEvent(QMouseEvent* event)
{
    emit SignalShowItem(m_id);
    event->accept();
}

ZTComboBox::ZTComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_pList(new QListWidget(this))
{
    setModel(m_pList->model());
    setView(m_pList);
}

void ZTComboBox::insertItem(const QString& text, qint64 id, bool deletable)
{
    auto* entry = new ZTComboBoxItem(text, id, this, deletable);
    connect(entry, &ZTComboBoxItem::SignalRemoveItem, this, &ZTComboBox::SlotRemoveItem);
    connect(entry, &ZTComboBoxItem::SignalShowItem, this, &ZTComboBox::SlotShowItem);
    auto* item = new QListWidgetItem(m_pList);
    m_pList->setItemWidget(item, entry);
}

ZTComboBoxItem* ZTComboBox::itemWidgetAt(int row) const
{
    QListWidgetItem* item = m_pList->item(row);
    return item ? qobject_cast<ZTComboBoxItem*>(m_pList->itemWidget(item)) : nullptr;
}

int ZTComboBox::rowOf(qint64 id) const
{
    for (int i = 0; i < m_pList->count(); ++i)
        if (ZTComboBoxItem* e = itemWidgetAt(i))
            if (e->getItemData() == id)
                return i;
    return -1;
}

void ZTComboBox::setCurrentIndex(int index)
{
    QComboBox::setCurrentIndex(index);
    if (index == -1)
        return;
    if (ZTComboBoxItem* e = itemWidgetAt(index)) {
        if (lineEdit())
            lineEdit()->setText(e->getItemStr());
        hidePopup();
    }
}

QString ZTComboBox::itemTextAt(qint64 id) const
{
    const int row = rowOf(id);
    ZTComboBoxItem* e = row >= 0 ? itemWidgetAt(row) : nullptr;
    return e ? e->getItemStr() : QString();
}

int ZTComboBox::getListWidgetCount() const
{
    return m_pList->count();
}

void ZTComboBox::SlotShowItem(qint64 id)
{
    int row = rowOf(id);
    QString text;
    if (row < 0)
        row = 0;
    else if (ZTComboBoxItem* e = itemWidgetAt(row))
        text = e->getItemStr();
    m_pList->setCurrentRow(row);
    QComboBox::setCurrentIndex(row);
    if (lineEdit())
        lineEdit()->setText(text);
    hidePopup();
}

void ZTComboBox::SlotRemoveItem(qint64 id)
{
    hidePopup();
    auto* box = new Widget_ConfirmBox(LoadStringFromID(21), nullptr, false, QString());
    Dialog_Base frame(box, LoadStringFromID(108), nullptr, true, 0);
    if (frame.exec() != ResultType_Confirm)
        return;
    const int row = rowOf(id);
    if (row < 0)
        return;
    emit removeItemReq(id);
    QListWidgetItem* item = m_pList->item(row);
    m_pList->removeItemWidget(item);
    delete m_pList->takeItem(row);
}

void ZTComboBox::showPopup()
{
    QComboBox::showPopup();
    m_pList->scrollToTop();
    m_pList->setCurrentRow(currentIndex());
}

void ZTComboBox::hidePopup()
{
    m_pList->scrollToTop();
    QComboBox::hidePopup();
}
