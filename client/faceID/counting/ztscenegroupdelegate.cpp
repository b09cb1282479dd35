#include "ztscenegroupdelegate.h"
#include "ztdebuglog.h"

#include "resfun.h"
#include "ztscenechannelmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QTimeEdit>

using namespace zt_scene;

namespace {

const char* const kUntouched = "ztUntouched";

QPixmap cameraPicture()
{
    return QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("model/ch_sceneSetup"), true));
}

} // namespace

ztSceneGroupDelegate::ztSceneGroupDelegate() = default;

QRect ztSceneGroupDelegate::pictureRect(const QRect& cell, const QSize& picture)
{
    return QRect(cell.left() + (cell.width() - picture.width()) / 2,
                 cell.top() + (cell.height() - picture.height()) / 2, picture.width(), picture.height());
}

void ztSceneGroupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() == 1) {
        const QPixmap picture = cameraPicture();
        painter->drawPixmap(pictureRect(option.rect, picture.size()), picture);
    } else if (index.column() == 7) {
        paintButton(painter, option.rect, true);
    }
}

bool ztSceneGroupDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove ||
        t == QEvent::MouseButtonDblClick) {
        restoreCursor();
        auto* mouse = static_cast<QMouseEvent*>(event);
        mousePoint = mouse->pos();
        if (index.column() == 1) {
            const bool inside = pictureRect(option.rect, cameraPicture().size()).contains(mousePoint);
            if (t == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && inside)
                emit groupAddCamera(index.row());
            else if (t == QEvent::MouseMove && inside)
                setHandCursor();
        } else if (index.column() == 7) {
            if (buttonEvent(event, option.rect, true))
                emit groupAlarmSetup(index.row());
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QWidget* ztSceneGroupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const
{
    switch (index.column()) {
    case 2:
        return new QCheckBox(QString(), parent);
    case 3:
        return capacityEditor(parent);
    case 4:
    case 5: {
        auto* edit = new QTimeEdit(parent);
        edit->setFixedSize(80, 20);
        edit->setAlignment(Qt::AlignCenter);
        edit->setStyleSheet(QStringLiteral("QTimeEdit::up-button,QTimeEdit::down-button{width: 0px;}"));
        edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        // Until the operator changes it, a time it could not show is not written back.
        connect(edit, &QTimeEdit::timeChanged, edit, [edit] { edit->setProperty(kUntouched, false); });
        return edit;
    }
    case 6: {
        auto* combo = new QComboBox(parent);
        combo->setFixedHeight(20);
        combo->addItems(index.data(RoleEnabled).toStringList());
        return combo;
    }
    default:
        return nullptr;
    }
}

void ztSceneGroupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(RoleValue);
    switch (index.column()) {
    case 2:
        if (auto* box = qobject_cast<QCheckBox*>(editor))
            box->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
        break;
    case 3:
        if (auto* box = qobject_cast<QSpinBox*>(editor))
            box->setValue(value.toInt());
        break;
    case 4:
    case 5:
        if (auto* edit = qobject_cast<QTimeEdit*>(editor)) {
            const QStringList parts = value.toString().split(QLatin1Char(':'));
            const QTime time = parts.size() == 3
                                   ? QTime(parts[0].toInt(nullptr, 10), parts[1].toInt(nullptr, 10),
                                           parts[2].toInt(nullptr, 10))
                                   : QTime();
            if (parts.size() != 3)
                qCDebug(ztDebugLog) << "ztSceneGroupDelegate::get time data error!" << index << "time:" << value.toString();
            if (time.isValid()) {
                edit->setTime(time);
                edit->setProperty(kUntouched, false);
            } else {
                edit->setProperty(kUntouched, true);
            }
        }
        break;
    case 6:
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A type the device allows no editor entry for is shown as its own
            // entry, so committing the editor keeps it.
            const QString text = value.toString();
            if (!text.isEmpty() && combo->findText(text) < 0)
                combo->addItem(text);
            combo->setCurrentText(text);
        }
        break;
    default:
        break;
    }
}

void ztSceneGroupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    switch (index.column()) {
    case 2:
        if (auto* box = qobject_cast<QCheckBox*>(editor))
            model->setData(index, box->isChecked(), RoleValue);
        break;
    case 3:
        if (auto* box = qobject_cast<QSpinBox*>(editor))
            model->setData(index, box->value(), RoleValue);
        break;
    case 4:
    case 5:
        if (auto* edit = qobject_cast<QTimeEdit*>(editor)) {
            if (edit->property(kUntouched).toBool())
                break;
            model->setData(index, edit->time().toString(QStringLiteral("HH:mm:ss")), RoleValue);
        }
        break;
    case 6:
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            model->setData(index, combo->currentText(), RoleValue);
        break;
    default:
        break;
    }
}

void ztSceneGroupDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    const int c = index.column();
    if (c < 2 || c > 6)
        return;
    const QRect cell = option.rect;
    if (c == 2)
        editor->setFixedWidth(20);
    else
        editor->setFixedHeight(cell.height() - 4);
    editor->move(cell.left() + (cell.width() - editor->width()) / 2,
                 cell.top() + (cell.height() - editor->height()) / 2);
}
