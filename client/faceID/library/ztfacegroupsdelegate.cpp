#include "ztfacegroupsdelegate.h"

#include "resfun.h"
#include "sspushbutton.h"
#include "ztalarmconfigbtn.h"
#include "ztclearlineedit.h"
#include "ztfacegroupsconfigmodel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
enum GroupColumn { kGroupPolicy = 0, kGroupName = 1, kGroupDelete = 2, kGroupEdit = 3, kGroupEnabled = 4 };
}

ZTFaceGroupsDelegate::ZTFaceGroupsDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    m_pColorBtn = new QPushButton(nullptr);
    m_pColorBtn->setStyleSheet(QStringLiteral("background: green;"));
    m_pDelBtn = new SSPushButton(nullptr);
    m_pDelBtn->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/delete"), true), 3, 20, 6, 0);
    m_pEditBtn = new SSPushButton(nullptr);
    m_pEditBtn->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true), 3, 20, 6, 0);
}

ZTFaceGroupsDelegate::~ZTFaceGroupsDelegate()
{
    delete m_pColorBtn;
    delete m_pDelBtn;
    delete m_pEditBtn;
}

QRect ZTFaceGroupsDelegate::buttonRect(const QRect& cell) const
{
    return QRect(cell.left() + (cell.width() - m_BtnSize.width()) / 2, cell.top() + (cell.height() - m_BtnSize.height()) / 2,
                 m_BtnSize.width(), m_BtnSize.height());
}

void ZTFaceGroupsDelegate::drawButton(QPainter* painter, const QStyleOptionViewItem& option, QPushButton* button) const
{
    QStyleOptionButton b;
    b.rect = buttonRect(option.rect);
    b.state = QStyle::State_Enabled;
    if (b.rect.contains(m_MousePos)) {
        if (m_MouseState == 1)
            b.state |= QStyle::State_Sunken;
        else if (m_MouseState == 0)
            b.state |= QStyle::State_MouseOver;
    }
    button->style()->drawControl(QStyle::CE_PushButton, &b, painter, button);
}

void ZTFaceGroupsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    switch (index.column()) {
    case kGroupPolicy: {
        const int policy = index.data(ZTFaceGroupsConfigModel::kPolicyRole).toInt();
        static const char* const colours[] = {"background: green;", "background: red;", "background: black;"};
        QStyleOptionButton b;
        b.rect = buttonRect(option.rect);
        if (policy >= 0 && policy <= 2) {
            m_pColorBtn->setStyleSheet(QLatin1String(colours[policy]));
            b.state = QStyle::State_Enabled;
        }
        // The button's own style draws its style sheet's colour.
        m_pColorBtn->style()->drawControl(QStyle::CE_PushButton, &b, painter, m_pColorBtn);
        break;
    }
    case kGroupDelete:
        if (index.data(ZTFaceGroupsConfigModel::kCanDelRole).toInt() != 0)
            drawButton(painter, option, m_pDelBtn);
        break;
    case kGroupEdit:
        if (index.data(ZTFaceGroupsConfigModel::kEditPolicyRole).toInt() != 2)
            drawButton(painter, option, m_pEditBtn);
        break;
    default:
        break;
    }
}

bool ZTFaceGroupsDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    if (!(model->flags(index) & Qt::ItemIsEnabled))
        return false;
    QApplication::restoreOverrideCursor();
    switch (index.column()) {
    case kGroupEdit:
        return EditEvent(event, model, option, index);
    case kGroupDelete:
        return DeleteEvent(event, model, option, index);
    case kGroupPolicy:
        PolicyColorEvent(event, model, option, index);
        return false;
    default:
        return false;
    }
}

bool ZTFaceGroupsDelegate::PolicyColorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return false;
    m_MousePos = mouse->pos();
    m_MouseState = -1;
    if (index.data(ZTFaceGroupsConfigModel::kCanDelRole).toInt() != 0 && event->type() == QEvent::MouseButtonRelease &&
        mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(m_MousePos)) {
        const int policy = index.data(ZTFaceGroupsConfigModel::kPolicyRole).toInt();
        model->setData(index, policy == 0 ? 1 : 0, ZTFaceGroupsConfigModel::kPolicyRole);
    }
    return false;
}

bool ZTFaceGroupsDelegate::buttonEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index, bool edit)
{
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return true;
    m_MousePos = mouse->pos();
    m_MouseState = -1;
    const bool inside = buttonRect(option.rect).contains(m_MousePos);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton && inside)
            m_MouseState = 1;
        return false;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton && inside) {
            const qint64 id = index.data(ZTFaceGroupsConfigModel::kIdRole).toLongLong();
            if (edit)
                emit EditFGroupFace(id, index.sibling(index.row(), kGroupName).data(Qt::EditRole).toString());
            else
                emit DeleteGroupFace(id);
        }
        return true;
    case QEvent::MouseMove:
        if (inside) {
            QApplication::setOverrideCursor(Qt::PointingHandCursor);
            m_MouseState = 0;
        }
        return true;
    default:
        return true;
    }
}

bool ZTFaceGroupsDelegate::DeleteEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    if (index.data(ZTFaceGroupsConfigModel::kCanDelRole).toInt() == 0)
        return false;
    return buttonEvent(event, option, index, false);
}

bool ZTFaceGroupsDelegate::EditEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (index.data(ZTFaceGroupsConfigModel::kEditPolicyRole).toInt() == 2)
        return false;
    return buttonEvent(event, option, index, true);
}

QWidget* ZTFaceGroupsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (index.column() == kGroupEnabled) {
        auto* sw = new ZTAlarmConfigBtn(parent);
        sw->m_nRow = index.row();
        connect(sw, &ZTAlarmConfigBtn::statusChange, this, &ZTFaceGroupsDelegate::setModelDateslot);
        return sw;
    }
    if (index.column() == kGroupName) {
        auto* edit = new ztClearLineEdit(parent);
        edit->setFocus(Qt::OtherFocusReason);
        // The editor stays open: each edit goes to the row at once, so Save
        // sends what the field shows.
        auto* self = const_cast<ZTFaceGroupsDelegate*>(this);
        connect(edit, &QLineEdit::textEdited, self, [self, edit] { emit self->commitData(edit); });
        return edit;
    }
    return nullptr;
}

void ZTFaceGroupsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (index.column() == kGroupEnabled) {
        if (auto* sw = qobject_cast<ZTAlarmConfigBtn*>(editor))
            sw->setBtnStatus(index.data(ZTFaceGroupsConfigModel::kEnabledRole).toInt() != 0);
    } else if (index.column() == kGroupName) {
        if (auto* edit = qobject_cast<ztClearLineEdit*>(editor))
            if (edit->text() != index.data(Qt::EditRole).toString())
                edit->setText(index.data(Qt::EditRole).toString());
    }
}

void ZTFaceGroupsDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (index.column() == kGroupEnabled) {
        if (auto* sw = qobject_cast<ZTAlarmConfigBtn*>(editor))
            model->setData(index, sw->getBtnStatus(), ZTFaceGroupsConfigModel::kEnabledRole);
    } else if (index.column() == kGroupName) {
        if (auto* edit = qobject_cast<ztClearLineEdit*>(editor))
            model->setData(index, edit->text(), Qt::EditRole);
    }
}

void ZTFaceGroupsDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() == kGroupEnabled)
        editor->setGeometry(buttonRect(option.rect));
    else if (index.column() == kGroupName)
        editor->setGeometry(option.rect);
}

void ZTFaceGroupsDelegate::setModelDateslot(bool)
{
    if (auto* sw = qobject_cast<ZTAlarmConfigBtn*>(sender()))
        emit setModelDatesig(sw);
}
