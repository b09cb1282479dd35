/*
 * Draws buttons into the cells of the search table and turns mouse events over them into signals
 * carrying the row. The cells hold no button widgets: painting and event handling compute the same
 * rectangles, so what is drawn is also what reacts. The handlers leave the mouse position and a
 * look for each button in members, which the next paint() reads. Three model roles steer it: 257
 * for a device already added, 258 for one with a P2P ID, and 259, whose value must be 0 for
 * editing.
 */
#include "ztonlinedevicesdelegate.h"

#include "resfun.h"
#include "sspushbutton.h"
#include "ztcellbuttons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Bits of the look members. A handler clears a look before it sets one of them.
constexpr int kHovered = 1;
constexpr int kPressed = 2;

// Column 9: the add button (not yet added) and the edit button.
QList<QRect> operationRects(const QRect& cell, bool added)
{
    // In both layouts the edit button comes last, which lets callers take it with last().
    if (added)
        return {ztcell::buttonRect(cell, 1, 0)};
    return {ztcell::buttonRect(cell, 2, 0), ztcell::buttonRect(cell, 2, 1)};
}

} // namespace

ZTOnlineDevicesDelegate::ZTOnlineDevicesDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
    // The QR code button: drawn with its own picture, never as a bare push button.
    m_pP2PBtn = ztcell::styledButton("Equipmentmanagement/P2P");
    m_pP2PBtn->setObjectName(QStringLiteral("TableP2Pbtn"));
    m_pAddBtn = ztcell::styledButton("playback/Zoom+Timeline");
    m_pEditBtn = ztcell::styledButton("Equipmentmanagement/Edit");
}

ZTOnlineDevicesDelegate::~ZTOnlineDevicesDelegate()
{
    // No parent was given for the buttons, so they are freed here.
    delete m_pP2PBtn;
    delete m_pAddBtn;
    delete m_pEditBtn;
}

bool ZTOnlineDevicesDelegate::restoreCursor()
{
    return ztcell::restoreCursor();
}

void ZTOnlineDevicesDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // An added device gets no check indicator, in line with the model, which returns no check
    // state for it.
    if (index.column() == 10 && !index.data(257).toBool()) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

void ZTOnlineDevicesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    // Without the focus state the style draws no focus frame. The option is const, hence the copy.
    o.state &= ~QStyle::State_HasFocus;
    // The base class paints the cell first, so that the buttons end up on top of its background.
    QStyledItemDelegate::paint(painter, o, index);
    if (index.column() == 8 && index.data(258).toBool()) {
        const QRect r = ztcell::buttonRect(option.rect, 1, 0);
        // One mouse position and one look serve all rows. This test keeps the highlight to the
        // button under the mouse; without it the buttons of every row would light up.
        const bool in = r.contains(m_mousePoint);
        ztcell::drawButton(painter, r, m_pP2PBtn, true, in && (m_p2pLook & kHovered), in && (m_p2pLook & kPressed));
    } else if (index.column() == 9) {
        const bool added = index.data(257).toBool();
        const QList<QRect> rects = operationRects(option.rect, added);
        if (!added) {
            const bool in = rects.at(0).contains(m_mousePoint);
            ztcell::drawButton(painter, rects.at(0), m_pAddBtn, true, in && (m_addLook & kHovered),
                               in && (m_addLook & kPressed));
        }
        const QRect edit = rects.last();
        const bool editOn = index.data(259).toLongLong() == 0;
        // A disabled edit button shows neither hover nor press, even with the mouse over it.
        const bool in = editOn && edit.contains(m_mousePoint);
        ztcell::drawButton(painter, edit, m_pEditBtn, editOn, in && (m_editLook & kHovered),
                           in && (m_editLook & kPressed));
    }
}

bool ZTOnlineDevicesDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                          const QModelIndex& index)
{
    // The cursor is reset on each event, and a move over a button sets the hand again. That is how
    // the hand goes away when the mouse leaves a button for another part of the table.
    ztcell::restoreCursor();
    if (!(index.flags() & Qt::ItemIsEnabled))
        return false;
    // The handlers cast to QMouseEvent without checking, so other event types must stop here.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        break;
    default:
        return false;
    }
    switch (index.column()) {
    case 8: return p2pEvent(event, option, index);
    case 9: return operationEvent(event, option, index);
    case 10: return checkEvent(event, model, option, index);
    default: return false;
    }
}

bool ZTOnlineDevicesDelegate::checkEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                         const QModelIndex& index)
{
    auto* me = static_cast<QMouseEvent*>(event);
    // Presses are refused because the toggle waits for the release. Moves report no button and
    // fail here as well.
    if (event->type() == QEvent::MouseButtonPress || me->button() != Qt::LeftButton)
        return false;
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonDblClick)
        return false;
    // The option is filled as for painting, since the place of the indicator depends on what else
    // the cell shows.
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    QStyle* style = o.widget ? o.widget->style() : QApplication::style();
    if (!style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, o.widget).contains(me->pos()))
        return false;
    // The box goes between 0 and 2 only; setData() then has the header state counted again.
    return model->setData(index, index.data(Qt::CheckStateRole).toInt() == 2 ? 0 : 2, Qt::CheckStateRole);
}

bool ZTOnlineDevicesDelegate::p2pEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!index.data(258).toBool())
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    m_mousePoint = me->pos();
    // Clearing the look before the hit test removes the highlight when the mouse moves off the
    // button within the cell.
    m_p2pLook = 0;
    if (!ztcell::buttonRect(option.rect, 1, 0).contains(me->pos()))
        return true;
    if (event->type() == QEvent::MouseButtonPress) {
        m_p2pLook |= kPressed;
    } else if (event->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
        emit GetP2PIDInfoRequest(index.row());
    } else if (event->type() == QEvent::MouseMove) {
        m_p2pLook |= kHovered;
        ztcell::pointingHand();
    }
    return true;
}

bool ZTOnlineDevicesDelegate::operationEvent(QEvent* event, const QStyleOptionViewItem& option,
                                             const QModelIndex& index)
{
    auto* me = static_cast<QMouseEvent*>(event);
    m_mousePoint = me->pos();
    m_addLook = 0;
    m_editLook = 0;
    const bool added = index.data(257).toBool();
    const bool editOn = index.data(259).toLongLong() == 0;
    const QList<QRect> rects = operationRects(option.rect, added);
    // Serves both buttons; look refers to the member of the one that was hit. A press leaves 2 in
    // it, a move 1, and a release 0 from the clearing above.
    auto handle = [&](int& look, bool isAdd) {
        if (event->type() == QEvent::MouseButtonPress) {
            look |= kPressed;
        } else if (event->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
            if (isAdd)
                emit AddDeviceRequest(index.row());
            else
                emit EidtedDevInfoRequest(index.row());
        } else if (event->type() == QEvent::MouseMove) {
            look |= kHovered;
            ztcell::pointingHand();
        }
    };
    // Adding does not depend on editOn, so a device that cannot be edited can still be added.
    if (!added && rects.at(0).contains(me->pos()))
        handle(m_addLook, true);
    if (!editOn)
        return false;
    if (rects.last().contains(me->pos()))
        handle(m_editLook, false);
    return true;
}
