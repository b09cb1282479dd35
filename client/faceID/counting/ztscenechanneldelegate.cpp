/*
 * Draws and handles table cells by column: 1 holds a check box, 2 a number edited in a spin box, 3
 * and 4 a button each. Values and the enabled flag are read from the model through RoleValue and
 * RoleEnabled. A press on the box or a finished spin edit is written back through RoleValue, while
 * a button leaves the model alone and goes out as a signal with its row.
 */
#include "ztscenechanneldelegate.h"

#include "ztscenechannelmodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStyleOptionButton>

using namespace zt_scene;

// The check box has no parent and is only lent to the style as the widget to draw for, so the
// destructor has to delete it.
ztSceneChannelDelegate::ztSceneChannelDelegate() : checkBox(new QCheckBox(nullptr)) {}

ztSceneChannelDelegate::~ztSceneChannelDelegate()
{
    delete checkBox;
}

// Centres a 20 by 20 square: a cell starting at 100 and 60 wide gives a left edge of 100 + 40 / 2
// = 120. Painting and hit testing share it, so the area that answers is the one drawn.
QRect ztSceneChannelDelegate::boxRect(const QRect& cell)
{
    return QRect(cell.left() + (cell.width() - 20) / 2, cell.top() + (cell.height() - 20) / 2, 20, 20);
}

void ztSceneChannelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const int c = index.column();
    if (c == 1) {
        QStyleOptionButton box;
        box.rect = boxRect(option.rect);
        // A disabled cell is drawn unticked whatever its stored value.
        if (index.data(RoleEnabled).toBool()) {
            box.state = QStyle::State_Enabled;
            box.state |= index.data(RoleValue).toBool() ? QStyle::State_On : QStyle::State_Off;
        } else {
            box.state = QStyle::State_Off;
        }
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter, checkBox);
    } else if (c == 3 || c == 4) {
        paintButton(painter, option.rect, index.data(RoleEnabled).toBool());
    }
}

bool ztSceneChannelDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                         const QModelIndex& index)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove ||
        t == QEvent::MouseButtonDblClick) {
        restoreCursor();
        mousePoint = static_cast<QMouseEvent*>(event)->pos();
        const int c = index.column();
        if (c == 1) {
            // Only the press toggles; acting on the release of the same click as well would switch
            // the value back.
            if (t == QEvent::MouseButtonPress && boxRect(option.rect).contains(mousePoint) &&
                index.data(RoleEnabled).toBool())
                model->setData(index, !index.data(RoleValue).toBool(), RoleValue);
        } else if (c == 3 || c == 4) {
            if (buttonEvent(event, option.rect, index.data(RoleEnabled).toBool()))
                emit(c == 3 ? channelCCSetupSig(index.row()) : channelCCAlarmSig(index.row()));
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QWidget* ztSceneChannelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex& index) const
{
    if (index.column() == 2)
        return capacityEditor(parent);
    return nullptr;
}

void ztSceneChannelDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QSpinBox*>(editor))
        box->setValue(index.data(RoleValue).toInt());
}

void ztSceneChannelDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QSpinBox*>(editor))
        model->setData(index, box->value(), RoleValue);
}

void ztSceneChannelDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const
{
    if (index.column() != 2)
        return;
    const QRect cell = option.rect;
    // The height is fixed first, as the centring below reads it: a cell 30 high gives an editor of
    // 26, set 2 down.
    editor->setFixedHeight(cell.height() - 4);
    editor->move(cell.left() + (cell.width() - editor->width()) / 2,
                 cell.top() + (cell.height() - editor->height()) / 2);
}
