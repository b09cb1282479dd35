#include "ztfaceconfigurationdelegate.h"

#include "ztalarmconfigbtn.h"
#include "ztfacemodelconfiguration.h"

#include <QSignalBlocker>

namespace {
constexpr int kModelSwitchColumn = 3;
}

ztFaceConfigurationDelegate::ztFaceConfigurationDelegate(QWidget* parent) : QStyledItemDelegate(parent) {}

void ztFaceConfigurationDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* ztFaceConfigurationDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (index.column() != kModelSwitchColumn)
        return nullptr;
    auto* sw = new ZTAlarmConfigBtn(parent);
    sw->m_nRow = index.row();
    m_BtnList.append(sw);
    // The list holds switches the view may delete on its next reset.
    connect(sw, &QObject::destroyed, this, [this, sw] { m_BtnList.removeAll(sw); });
    connect(sw, &ZTAlarmConfigBtn::statusChange, this, &ztFaceConfigurationDelegate::setModelDateslot);
    return sw;
}

void ztFaceConfigurationDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (index.column() != kModelSwitchColumn)
        return;
    if (auto* sw = qobject_cast<ZTAlarmConfigBtn*>(editor))
        sw->setBtnStatus(index.data(ZTFaceModelConfiguration::kEnabledRole).toBool());
}

void ztFaceConfigurationDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (index.column() != kModelSwitchColumn)
        return;
    if (auto* sw = qobject_cast<ZTAlarmConfigBtn*>(editor))
        model->setData(index, sw->getBtnStatus(), ZTFaceModelConfiguration::kEnabledRole);
}

void ztFaceConfigurationDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                       const QModelIndex& index) const
{
    if (index.column() != kModelSwitchColumn)
        return;
    const QRect cell = option.rect;
    editor->setGeometry(cell.left() + (cell.width() - 47) / 2, cell.top() + (cell.height() - 16) / 2, 47, 16);
}

void ztFaceConfigurationDelegate::setCurBtndata(QList<Configuration*> configs)
{
    for (int i = 0; i < m_BtnList.size() && i < configs.size(); ++i)
        if (configs.at(i))
            m_BtnList.at(i)->m_strKey = configs.at(i)->face_recognition;
}

void ztFaceConfigurationDelegate::setAutoSelectmodel(bool on)
{
    for (ZTAlarmConfigBtn* sw : m_BtnList)
        sw->setEnable(!on);
}

void ztFaceConfigurationDelegate::setModelDateslot(bool)
{
    auto* from = qobject_cast<ZTAlarmConfigBtn*>(sender());
    if (!from)
        return;
    emit setModelDatesig(from);
    // The first report of a switch is its filling, not the operator's choice.
    if (from->m_bInit) {
        from->m_bInit = false;
        return;
    }
    if (!from->getBtnStatus())
        return;
    const QList<ZTAlarmConfigBtn*> all = m_BtnList;
    for (ZTAlarmConfigBtn* sw : all) {
        if (sw->m_strKey == from->m_strKey) {
            const QSignalBlocker block(sw);
            sw->setBtnStatus(true);
        } else {
            sw->setBtnStatus(false);
        }
        emit setModelDatesig(sw);
    }
}
