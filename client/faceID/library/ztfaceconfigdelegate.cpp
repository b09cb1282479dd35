#include "ztfaceconfigdelegate.h"

#include "resfun.h"
#include "sspushbutton.h"
#include "ztcellbuttons.h"
#include "ztfaceconfigmodel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

ZTFaceConfigDelegate::ZTFaceConfigDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    m_pEditBtn = new SSPushButton(nullptr);
    m_pEditBtn->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true,
                                                          QStringLiteral("svg")),
                               3, 20, 6, 0);
    m_pDelBtn = new SSPushButton(nullptr);
    m_pDelBtn->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/delete"), true,
                                                         QStringLiteral("svg")),
                              3, 20, 6, 0);
}

ZTFaceConfigDelegate::~ZTFaceConfigDelegate()
{
    delete m_pEditBtn;
    delete m_pDelBtn;
}

void ZTFaceConfigDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
}

QRect ZTFaceConfigDelegate::buttonRect(const QRect& cell, int i) const
{
    const int pair = 2 * m_nBtnWidth + m_nSpacing;
    return QRect(cell.x() + (cell.width() - pair) / 2 + i * (m_nBtnWidth + m_nSpacing),
                 cell.y() + (cell.height() - m_nBtnHeight) / 2, m_nBtnWidth, m_nBtnHeight);
}

QRect ZTFaceConfigDelegate::checkBoxRect(const QRect& cell)
{
    QStyleOptionButton probe;
    const QRect indicator = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &probe);
    return QRect(cell.x() + cell.width() / 4 - indicator.width() / 2,
                 cell.y() + cell.height() / 2 - indicator.height() / 2, indicator.width(), indicator.height());
}

void ZTFaceConfigDelegate::paintCheckAndNumber(QPainter* painter, const QRect& cell, bool checked, int row)
{
    const QRect box = checkBoxRect(cell);
    QStyleOptionButton o;
    o.rect = box;
    o.iconSize = QSize(14, 14);
    o.icon = QIcon(ResFun::GetPngResUrlByName(
        checked ? QStringLiteral("playback/Checkbox_selected") : QStringLiteral("playback/Checkbox_unselected"), true));
    o.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawControl(QStyle::CE_PushButtonLabel, &o, painter);
    painter->save();
    painter->setPen(Qt::black);
    painter->drawText(QRect(box.right() + 1 + 6, box.y(), 50, box.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      QString::number(row + 1));
    painter->restore();
}

void ZTFaceConfigDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
    if (index.column() == 4) {
        for (int i = 0; i < 2; ++i) {
            const QRect r = buttonRect(option.rect, i);
            const bool inside = r.contains(m_mousePos);
            ztcell::drawButton(painter, r, i == 0 ? m_pEditBtn : m_pDelBtn, true, inside && m_nBtnState == 0,
                               inside && m_nBtnState == 1);
        }
    } else if (index.column() == 0) {
        paintCheckAndNumber(painter, option.rect, index.data(ZTFaceConfigModel::kCheckRole).toBool(), index.row());
    }
}

bool ZTFaceConfigDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    if (!(model->flags(index) & Qt::ItemIsEnabled))
        return false;
    const QEvent::Type t = event->type();
    const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove;
    if (index.column() == 0) {
        if (t != QEvent::MouseButtonPress)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !checkBoxRect(option.rect).contains(me->pos()))
            return false;
        const bool checked = index.data(ZTFaceConfigModel::kCheckRole).toBool();
        model->setData(index, checked ? Qt::Unchecked : Qt::Checked, ZTFaceConfigModel::kCheckRole);
        return true;
    }
    if (index.column() != 4 || !mouse)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    m_mousePos = me->pos();
    m_nBtnState = -1;
    m_bHandled = true;
    for (int i = 0; i < 2; ++i) {
        const bool inside = buttonRect(option.rect, i).contains(m_mousePos);
        if (t == QEvent::MouseButtonPress) {
            m_bHandled = false;
            if (i == 1 && !model->data(index, Qt::StatusTipRole).toBool())
                continue;
            if (inside && me->button() == Qt::LeftButton)
                m_nBtnState = 1;
        } else if (t == QEvent::MouseButtonRelease) {
            if (inside && me->button() == Qt::LeftButton)
                emit(i == 0 ? EditInfo(index.row()) : DelInfo(index.row()));
        } else if (inside) {
            m_nBtnState = 0;
        }
    }
    return m_bHandled;
}
