#include "ztfaceconfigdatabasedelegate.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "sspushbutton.h"
#include "ztcellbuttons.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QToolTip>

ZTFaceConfigDataBaseDelegate::ZTFaceConfigDataBaseDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    m_pUploadBtn = new SSPushButton(nullptr);
    m_pUploadBtn->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("faceID/Upload"), true), 3, 48, 6, 0);
    m_pDownloadBtn = new SSPushButton(nullptr);
    m_pDownloadBtn->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("faceID/Download"), true), 3, 48, 6, 0);
    m_offline = QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Offline"), true));
    m_online = QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Online"), true));
}

ZTFaceConfigDataBaseDelegate::~ZTFaceConfigDataBaseDelegate()
{
    delete m_pUploadBtn;
    delete m_pDownloadBtn;
}

void ZTFaceConfigDataBaseDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The state column shows its dot, not the state's number.
    if (index.column() == 2)
        option->text.clear();
}

QRect ZTFaceConfigDataBaseDelegate::buttonRect(const QRect& cell, int i) const
{
    const int left = cell.x() + (cell.width() - 2 * m_nBtnWidth - m_nSpacing) / 2;
    return QRect(left + i * (m_nBtnWidth + m_nSpacing), cell.y() + (cell.height() - m_nBtnHeight) / 2, m_nBtnWidth,
                 m_nBtnHeight);
}

void ZTFaceConfigDataBaseDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
    if (index.column() == 2) {
        const QRect r(option.rect.x() + (option.rect.width() - 25) / 2, option.rect.y() + (option.rect.height() - 25) / 2,
                      25, 25);
        const bool online = index.data(Qt::DisplayRole).toInt() != 0;
        // The dot alone: drawn as a push button it lay on a button's square.
        (online ? m_online : m_offline).paint(painter, r, Qt::AlignCenter, online ? QIcon::Normal : QIcon::Disabled);
    } else if (index.column() == 3) {
        for (int i = 0; i < 2; ++i) {
            const QRect r = buttonRect(option.rect, i);
            const bool inside = r.contains(m_mousePoint);
            ztcell::drawButton(painter, r, i == 0 ? static_cast<QWidget*>(m_pUploadBtn) : m_pDownloadBtn, true,
                               inside && m_nBtnState == 0, inside && m_nBtnState == 1);
        }
    }
}

bool ZTFaceConfigDataBaseDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                               const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (index.column() != 3 || !(model->flags(index) & Qt::ItemIsEnabled))
        return false;
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    m_mousePoint = me->pos();
    m_nBtnState = -1;
    m_bResult = true;
    for (int i = 0; i < 2; ++i) {
        const bool inside = buttonRect(option.rect, i).contains(m_mousePoint);
        if (t == QEvent::MouseButtonPress) {
            m_bResult = false;
            // The download button never looks pressed: its model answers no
            // tool-tip value.
            if (i == 1 && !model->data(index, Qt::ToolTipRole).toBool())
                continue;
            if (inside && me->button() == Qt::LeftButton)
                m_nBtnState = 1;
        } else if (t == QEvent::MouseButtonRelease) {
            if (inside && me->button() == Qt::LeftButton)
                emit(i == 0 ? uploadData(index.row()) : downloadData(index.row()));
        } else if (inside) {
            QToolTip::showText(me->globalPos(), LoadStringFromID(i == 0 ? 815 : 1375), nullptr, QRect(), 5000);
            m_nBtnState = 0;
        }
    }
    return m_bResult;
}
