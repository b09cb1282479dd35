#include "ztleavetypemodel.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "sspushbutton.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

QString leaveEditPicture()
{
    return ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true);
}

void drawLeaveEditButton(QPainter* painter, const QRect& rect, SSPushButton* look)
{
    QStyleOptionButton button;
    button.rect = rect;
    button.state = QStyle::State_Enabled;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, look);
}

} // namespace

// ---- child types

ztLeaveTypeModel::ztLeaveTypeModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_headers << QString() << LoadStringFromID(1629) << LoadStringFromID(1770);
}

int ztLeaveTypeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_names.size();
}

int ztLeaveTypeModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant ztLeaveTypeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::DisplayRole && index.column() == 1)
        return m_names.at(index.row());
    if (role == kCheckRole && index.column() == 0)
        return m_checked.contains(index.row());
    return QVariant();
}

bool ztLeaveTypeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !value.isValid() || index.row() >= m_names.size())
        return false;
    if (role == kCheckRole && index.column() == 0) {
        if (value.toBool())
            m_checked << index.row();
        else
            m_checked.removeOne(index.row());
        updateHeaderView();
        beginResetModel();
        endResetModel();
        return true;
    }
    if (role == Qt::DisplayRole && index.column() == 1) {
        m_names[index.row()] = value.toString();
        return true;
    }
    return false;
}

QVariant ztLeaveTypeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QVariant();
}

Qt::ItemFlags ztLeaveTypeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void ztLeaveTypeModel::setTypeInfo(const QStringList& names)
{
    beginResetModel();
    m_names = names;
    m_checked.clear();
    endResetModel();
    emit changeCheckBox(Qt::Unchecked);
    emit deleteBtnEnableSig(false);
}

void ztLeaveTypeModel::addTypeInfo(const QString& name)
{
    beginResetModel();
    m_names << name;
    endResetModel();
}

void ztLeaveTypeModel::deleteGroupInfo()
{
    QStringList gone;
    for (int row : qAsConst(m_checked))
        if (row >= 0 && row < m_names.size())
            gone << m_names.at(row);
    for (const QString& name : qAsConst(gone))
        m_names.removeOne(name);
    m_checked.clear();
    updateHeaderView();
    beginResetModel();
    endResetModel();
}

void ztLeaveTypeModel::updateHeaderView()
{
    if (m_checked.isEmpty()) {
        emit changeCheckBox(Qt::Unchecked);
        emit deleteBtnEnableSig(false);
        return;
    }
    emit changeCheckBox(m_checked.size() == m_names.size() ? Qt::Checked : Qt::PartiallyChecked);
    emit deleteBtnEnableSig(true);
}

void ztLeaveTypeModel::changeSubCheckBox(Qt::CheckState state)
{
    m_checked.clear();
    if (state == Qt::Checked)
        for (int row = 0; row < m_names.size(); ++row)
            m_checked << row;
    if (!m_names.isEmpty())
        emit dataChanged(index(0, 0), index(m_names.size() - 1, 0));
    emit deleteBtnEnableSig(state == Qt::Checked);
}

// ---- groups

ztLeaveTypeListWidgetModel::ztLeaveTypeListWidgetModel(QObject* parent) : QAbstractListModel(parent) {}

int ztLeaveTypeListWidgetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_names.size();
}

QVariant ztLeaveTypeListWidgetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return QVariant();
    if (role == kNameRole)
        return m_names.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

bool ztLeaveTypeListWidgetModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || index.row() >= m_names.size())
        return false;
    m_names[index.row()] = value.toString();
    emit closeEditor(index.row());
    emit dataChanged(index, index);
    return true;
}

void ztLeaveTypeListWidgetModel::setSrcData(const QStringList& names)
{
    beginResetModel();
    m_names = names;
    endResetModel();
}

void ztLeaveTypeListWidgetModel::updateWidgetSlot()
{
    if (!m_names.isEmpty())
        emit dataChanged(index(0), index(m_names.size() - 1));
}

void ztLeaveTypeListWidgetModel::addListItem(const QString& name)
{
    beginResetModel();
    m_names << name;
    endResetModel();
}

void ztLeaveTypeListWidgetModel::deleteItem(int row)
{
    beginResetModel();
    if (row >= 0 && row < m_names.size())
        m_names.removeAt(row);
    endResetModel();
}

QString ztLeaveTypeListWidgetModel::getData(int row) const
{
    return row >= 0 && row < m_names.size() ? m_names.at(row) : QString();
}

// ---- the child-type table's delegate

ztLeaveTypeDelegate::ztLeaveTypeDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_pButton(new SSPushButton(nullptr))
{
    m_pButton->setBorderImage(leaveEditPicture(), 3, 20, 6, 0);
}

ztLeaveTypeDelegate::~ztLeaveTypeDelegate()
{
    delete m_pButton;
}

QRect ztLeaveTypeDelegate::buttonRect(const QRect& cell)
{
    return QRect(cell.left() + (cell.width() - 20) / 2, cell.top() + (cell.height() - 20) / 2, 20, 20);
}

void ztLeaveTypeDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    if (index.column() == 0) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = index.data(ztLeaveTypeModel::kCheckRole).toBool() ? Qt::Checked : Qt::Unchecked;
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

void ztLeaveTypeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem copy(option);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
    if (index.column() == 2)
        drawLeaveEditButton(painter, buttonRect(option.rect), m_pButton);
}

void ztLeaveTypeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (index.column() != 1)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::DisplayRole).toString());
}

void ztLeaveTypeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (index.column() != 1)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::DisplayRole);
}

bool ztLeaveTypeDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
                       || event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseMove;
    if (mouse && m_editRow >= 0) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton || (e->buttons() & Qt::LeftButton))
            emit closeTypeEditor(m_editRow, m_editColumn);
    }
    if (index.column() == 2)
        return OperateEvent(event, option, index);
    if (index.column() == 0 && event->type() == QEvent::MouseButtonPress
        && (index.flags() & Qt::ItemIsUserCheckable)) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        if (!style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget).contains(e->pos()))
            return false;
        model->setData(index, !index.data(ztLeaveTypeModel::kCheckRole).toBool(), ztLeaveTypeModel::kCheckRole);
        return true;
    }
    return false;
}

bool ztLeaveTypeDelegate::OperateEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonPress)
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && buttonRect(option.rect).contains(e->pos())) {
            m_editRow = index.row();
            m_editColumn = 1;
            emit Modifyitemindex(index.row(), 1);
        }
    }
    return true;
}

// ---- the group list's delegate

ztLeaveTypeListWidgetDelegate::ztLeaveTypeListWidgetDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_pButton(new SSPushButton(nullptr))
{
    m_pButton->setBorderImage(leaveEditPicture(), 3, 20, 6, 0);
}

ztLeaveTypeListWidgetDelegate::~ztLeaveTypeListWidgetDelegate()
{
    delete m_pButton;
}

QRect ztLeaveTypeListWidgetDelegate::editHitRect(const QRect& cell)
{
    return QRect(QPoint(cell.right() - 14, cell.top()), QPoint(cell.right() - 3, cell.bottom()));
}

void ztLeaveTypeListWidgetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    const QRect cell = option.rect;
    const int row = index.row();
    if (row == m_highlight || row == m_hover)
        painter->fillRect(cell, QColor(227, 228, 230));
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap mark(ResFun::GetPngResUrlByName(QStringLiteral("faceID/Holiday"), true));
    painter->drawPixmap(cell.left() + 8, cell.top() + (cell.height() - mark.height()) / 2, mark);
    const QString name = index.data(ztLeaveTypeListWidgetModel::kNameRole).toString();
    const int textHeight = painter->fontMetrics().boundingRect(name).height();
    painter->drawText(cell.left() + mark.width() + 13, cell.bottom() + 1 - (cell.height() - textHeight) / 2, name);
    if (row == m_highlight) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::red);
        painter->drawRect(QRect(cell.left(), cell.top(), 4, cell.height()));
    }
    if (row == m_hover)
        drawLeaveEditButton(painter, QRect(QPoint(cell.right() - 14, cell.top() + 2), QPoint(cell.right(), cell.bottom() - 3)),
                            m_pButton);
    painter->restore();
}

QWidget* ztLeaveTypeListWidgetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                     const QModelIndex& index) const
{
    return index.isValid() ? new QLineEdit(parent) : nullptr;
}

void ztLeaveTypeListWidgetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Only while empty: a repaint must not overwrite what is being typed.
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && line->text().isEmpty())
        line->setText(index.data(ztLeaveTypeListWidgetModel::kNameRole).toString());
}

void ztLeaveTypeListWidgetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                 const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), ztLeaveTypeListWidgetModel::kNameRole);
}

void ztLeaveTypeListWidgetDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                         const QModelIndex&) const
{
    const int left = option.rect.left() + 18 + 11;
    editor->setGeometry(QRect(QPoint(left, option.rect.top()), option.rect.bottomRight()));
}

bool ztLeaveTypeListWidgetDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                                const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove
        && t != QEvent::MouseButtonDblClick)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto* e = static_cast<QMouseEvent*>(event);
    const QRect cell = option.rect;
    if (t == QEvent::MouseButtonPress && e->button() == Qt::LeftButton && cell.contains(e->pos())) {
        m_highlight = index.row();
        emit getCurrentIndex(index);
        emit updateListWidget();
        emit closeEditor();
    } else if (t == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton && editHitRect(cell).contains(e->pos())) {
        m_highlight = index.row();
        emit updateListWidget();
        emit openPersistentEditorReq(index.row());
    } else if (t == QEvent::MouseMove && cell.contains(e->pos())) {
        m_hover = index.row();
        emit updateListWidget();
    }
    return true;
}

void ztLeaveTypeListWidgetDelegate::setSearchItemCheck(int row)
{
    m_highlight = row;
    emit updateListWidget();
}
