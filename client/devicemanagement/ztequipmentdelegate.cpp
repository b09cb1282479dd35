#include "ztequipmentdelegate.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "sspushbutton.h"
#include "ztcellbuttons.h"

#include <QApplication>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>

namespace {

QString png(const char* name)
{
    return ResFun::GetPngResUrlByName(QLatin1String(name), true);
}

bool isMouse(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

} // namespace

ZTEquipmentDelegate::ZTEquipmentDelegate(QWidget* parent)
    : QStyledItemDelegate(parent)
{
    // The QR code button: drawn with its own picture, never as a bare push button.
    m_pP2PBtn = ztcell::styledButton("Equipmentmanagement/P2P");
    m_pP2PBtn->setObjectName(QStringLiteral("TableP2Pbtn"));
    m_pEditBtn = ztcell::styledButton("Equipmentmanagement/Edit");
    m_pSettingBtn = ztcell::styledButton("Equipmentmanagement/Setting");
    m_pDeleteBtn = ztcell::styledButton("Equipmentmanagement/delete");
    m_pUpgradeBtn = ztcell::styledButton("Equipmentmanagement/Upgrade");
    m_offline = QIcon(png("Equipmentmanagement/Offline"));
    m_online = QIcon(png("Equipmentmanagement/Online"));
    m_firstLogin = QIcon(png("Equipmentmanagement/FirstLogin"));
}

ZTEquipmentDelegate::~ZTEquipmentDelegate()
{
    delete m_pP2PBtn;
    delete m_pEditBtn;
    delete m_pSettingBtn;
    delete m_pDeleteBtn;
    delete m_pUpgradeBtn;
}

QString ZTEquipmentDelegate::statusText(int status, int limitCount, int seconds)
{
    static const int texts[] = {66, 68, 600, 63, 301, 305, 316, 64, 290, 304, 95, 126, 1302, 172, 174, 1845, 1900, 1905, 1906};
    if (status < 0 || status >= int(sizeof texts / sizeof texts[0]))
        return LoadStringFromID(66);
    if (status == 12)
        return LoadStringFromID(1302).arg(limitCount).arg(seconds);
    return LoadStringFromID(texts[status]);
}

bool ZTEquipmentDelegate::remoteUsable(const QModelIndex& index)
{
    // The maker's devices open the web client window, ONVIF devices their
    // parameter window; the other makers' devices have neither.
    const int vendor = index.data(261).toInt();
    return index.data(257).toBool() && (vendor == 0 || vendor == 3);
}

QList<int> ZTEquipmentDelegate::operationButtons(const QModelIndex& index) const
{
    QList<int> ids{0, 1, 2};
    if (index.data(260).toInt() != 0)
        ids << 3;
    return ids;
}

void ZTEquipmentDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    if (index.column() == 0 && option->version > 3) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

void ZTEquipmentDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || !index.model())
        return;
    QStyleOptionViewItem o(option);
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
    const QRect cell = option.rect;
    switch (index.column()) {
    case 6: {
        // The dot alone: a push button with a transparent background drew it
        // on a black square.
        const QRect r = ztcell::buttonRect(cell, 1, 0);
        if (index.data(257).toBool())
            m_online.paint(painter, r, Qt::AlignCenter);
        else if (index.data(262).toBool())
            m_firstLogin.paint(painter, r, Qt::AlignCenter);
        else
            m_offline.paint(painter, r, Qt::AlignCenter, QIcon::Disabled);
        break;
    }
    case 9: {
        if (!index.data(258).toBool())
            break;
        const QRect r = ztcell::buttonRect(cell, 1, 0);
        const bool inside = r.contains(m_mousePoint);
        ztcell::drawButton(painter, r, m_pP2PBtn, true, inside && m_nPressState == 0, inside && m_nPressState == 1);
        break;
    }
    case 10: {
        const QList<int> ids = operationButtons(index);
        const int n = ids.size();
        const int upgrade = index.data(260).toInt();
        if (ids.contains(3))
            m_pUpgradeBtn->setBorderImage(png(upgrade == 1 ? "Equipmentmanagement/Upgrade_on"
                                                            : "Equipmentmanagement/Upgrade"),
                                          3, 20, 6, 0);
        SSPushButton* buttons[] = {m_pEditBtn, m_pSettingBtn, m_pDeleteBtn, m_pUpgradeBtn};
        const bool usable = remoteUsable(index);
        for (int k = 0; k < n; ++k) {
            const int i = ids.at(k);
            const QRect r = ztcell::buttonRect(cell, n, k);
            const bool on = (i == 1 || i == 3) ? usable : true;
            const bool inside = on && r.contains(m_mousePoint);
            ztcell::drawButton(painter, r, buttons[i], on, inside && m_nPressState == 0,
                               inside && m_nPressState == 1);
        }
        break;
    }
    default:
        break;
    }
}

bool ZTEquipmentDelegate::restoreCursor()
{
    return ztcell::restoreCursor();
}

bool ZTEquipmentDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    if (!(index.flags() & Qt::ItemIsEnabled))
        return false;
    ztcell::restoreCursor();
    if (!isMouse(event))
        return false;
    switch (index.column()) {
    case 0:
        return (index.flags() & Qt::ItemIsUserCheckable) ? CheckEvent(event, model, option, index) : false;
    case 6: return LogStatusEvent(event, option, index);
    case 9: return P2PIDEvent(event, option, index);
    case 10: return OperateEvent(event, option, index);
    default: return false;
    }
}

bool ZTEquipmentDelegate::CheckEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    auto* me = static_cast<QMouseEvent*>(event);
    if (event->type() != QEvent::MouseButtonPress || me->button() != Qt::LeftButton)
        return false;
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    QStyle* style = o.widget ? o.widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, o.widget);
    if (!box.contains(me->pos()))
        return false;
    const int state = index.data(Qt::CheckStateRole).toInt();
    return model->setData(index, state == 2 ? 0 : 2, Qt::CheckStateRole);
}

bool ZTEquipmentDelegate::LogStatusEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QRect r = ztcell::buttonRect(option.rect, 1, 0);
    auto* me = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonRelease) {
        if (index.data(262).toBool() && me->button() == Qt::LeftButton && r.contains(me->pos()))
            emit SendSetPasswordSig(index.row());
        return false;
    }
    if (event->type() == QEvent::MouseMove && r.contains(me->pos())) {
        ztcell::pointingHand();
        const QJsonObject o = index.data(259).toJsonObject();
        const QString text = statusText(o.value(QStringLiteral("m_nConnStatus")).toInt(),
                                        o.value(QStringLiteral("loginlimitcount")).toString().toInt(),
                                        o.value(QStringLiteral("times")).toString().toInt());
        QToolTip::showText(me->globalPos(), text, nullptr, QRect(), 5000);
        return true;
    }
    return false;
}

bool ZTEquipmentDelegate::P2PIDEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!index.data(258).toBool())
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    m_mousePoint = me->pos();
    m_nPressState = -1;
    m_bHandled = true;
    const QRect r = ztcell::buttonRect(option.rect, 1, 0);
    const bool inside = r.contains(me->pos());
    if (event->type() == QEvent::MouseButtonPress) {
        m_bHandled = false;
        if (me->button() == Qt::LeftButton && inside)
            m_nPressState = 1;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (me->button() == Qt::LeftButton && inside)
            emit getP2PID(index.row());
    } else if (event->type() == QEvent::MouseMove && inside) {
        ztcell::pointingHand();
        m_nPressState = 0;
    }
    return m_bHandled;
}

bool ZTEquipmentDelegate::OperateEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    auto* me = static_cast<QMouseEvent*>(event);
    m_mousePoint = me->pos();
    const QList<int> ids = operationButtons(index);
    const int n = ids.size();
    m_nPressState = -1;
    m_bHandled = true;
    const bool usable = remoteUsable(index);
    for (int k = 0; k < n; ++k) {
        const int i = ids.at(k);
        if ((i == 1 || i == 3) && !usable)
            continue;
        const QRect r = ztcell::buttonRect(option.rect, n, k);
        const bool inside = r.contains(me->pos());
        if (event->type() == QEvent::MouseButtonPress) {
            m_bHandled = false;
            if (me->button() == Qt::LeftButton && inside)
                m_nPressState = 1;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (me->button() != Qt::LeftButton || !inside)
                continue;
            switch (i) {
            case 0: emit ModifyInfo(index.row()); break;
            case 1: emit RemoteInfo(index.row()); break;
            case 2: emit deleteInfo(index.row()); break;
            default: emit upgradeDev(index.row()); break;
            }
        } else if (event->type() == QEvent::MouseMove && inside) {
            ztcell::pointingHand();
            m_nPressState = 0;
        }
    }
    return m_bHandled;
}
