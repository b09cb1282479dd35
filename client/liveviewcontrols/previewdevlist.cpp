#include "previewdevlist.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "digitalchannel.h"
#include "model_servicelocator.h"
#include "previewtree.h"
#include "resfun.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"
#include "ztpopmenuwidget.h"
#include "zttreemodel.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

namespace {
constexpr int kIconRole = 360;

bool devLoginMode()
{
    return Model_ServiceLocator::zt_nLoginType == 1;
}
} // namespace

PreviewDevList::PreviewDevList(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("PreviewDevList"));
    if (devLoginMode()) {
        m_pDevice = Model_ServiceLocator::getDevForDevLogin();
        setIconSize(QSize(24, 24));
        if (m_pDevice) {
            for (int i = 0; i < m_pDevice->m_ChannelNum && i < m_pDevice->m_Channels.size(); ++i) {
                ztChannelData* channel = m_pDevice->m_Channels.at(i);
                auto* item = new QListWidgetItem(channel->itemName(), this);
                item->setIcon(channel->icon(kIconRole));
                item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                item->setSizeHint(QSize(0, 30));
                connect(channel, &ztChannelData::updateListItemIcon, this, &PreviewDevList::updateItemIcon);
            }
        }
    }
    const bool hdsd = m_pDevice && m_pDevice->m_pParamWrap && m_pDevice->m_pParamWrap->isUseHDAndSD();
    m_pMenu = new ztPopMenuWidget(this);
    m_pMenu->setObjectName(QStringLiteral("previewListMenu"));
    m_pActions = new QActionGroup(this);
    m_pActions->setExclusive(false);
    m_pMainStream = new QAction(hdsd ? QStringLiteral("HD") : LoadStringFromID(238), m_pActions);
    m_pSubStream = new QAction(hdsd ? QStringLiteral("SD") : LoadStringFromID(243), m_pActions);
    m_pMobileStream = new QAction(LoadStringFromID(240), m_pActions);
    m_pMobileStream->setVisible(false);
    m_pMenu->addActions({m_pMainStream, m_pSubStream, m_pMobileStream});
    setContentsMargins(0, 0, 0, 0);
}

PreviewDevList::~PreviewDevList() = default;

void PreviewDevList::addCheckRow(ztChannelData* channel, const QString& text)
{
    auto* item = new QListWidgetItem(text, this, int(channel->m_chNo) + 1);
    item->setIcon(channel->icon(Qt::DecorationRole));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(Qt::Unchecked);
    connect(channel, &ztChannelData::updateListItemIcon, this, &PreviewDevList::updateItemIcon,
            Qt::UniqueConnection);
}

void PreviewDevList::addItemByDev(DeviceIteminfo* device, bool chNames)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!device || !tree)
        return;
    setIconSize(QSize(24, 24));
    QList<ztChannelData*> channels;
    tree->getChsForDev(quint64(device->m_ID), channels, -1);
    for (ztChannelData* c : channels)
        addCheckRow(c, chNames ? QStringLiteral("CH%1").arg(c->m_chNo + 1) : c->itemName());
}

void PreviewDevList::getChNo(QList<int>& out) const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked)
            out << i;
}

void PreviewDevList::getChNos(QList<int>& out) const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked)
            out << i + 1;
}

void PreviewDevList::setChNo(QList<int> positions)
{
    for (int i = 0; i < count(); ++i)
        item(i)->setCheckState(positions.contains(i) ? Qt::Checked : Qt::Unchecked);
}

void PreviewDevList::updataChannelName(QList<ztChannelData*> channels)
{
    const int rows = count(), c = channels.size();
    for (int i = 0; i < qMin(rows, c); ++i)
        item(i)->setText(channels.at(i)->itemName());
    for (int i = rows; i < c; ++i)
        addCheckRow(channels.at(i), channels.at(i)->itemName());
    for (int i = rows - 1; i >= c; --i)
        delete takeItem(i);
}

void PreviewDevList::updateItemIcon(int i)
{
    if (!m_pDevice || i < 0 || i >= m_pDevice->m_Channels.size() || !item(i))
        return;
    item(i)->setIcon(m_pDevice->m_Channels.at(i)->icon(kIconRole));
}

void PreviewDevList::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->pos();
        m_pPressedItem = itemAt(event->pos());
    }
}

void PreviewDevList::mouseMoveEvent(QMouseEvent* event)
{
    if (!devLoginMode())
        return;
    QListWidget::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if ((event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    const QModelIndex index = indexAt(m_pressPos);
    if (!index.isValid() || !m_pPressedItem)
        return;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(PreviewTree::kDragFormat), PreviewTree::dragPayload(index));
    mime->setText(QString::number(row(m_pPressedItem)));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QPixmap picture(ResFun::GetPngResUrlByName(QStringLiteral("model/ch_online"), true));
    if (!picture.isNull())
        drag->setPixmap(picture.scaledToWidth(20));
    drag->exec(Qt::MoveAction);
    setState(NoState);
}

bool PreviewDevList::prepareMenu(int row)
{
    if (!devLoginMode() || !m_pDevice || row < 0 || row >= count() || row >= m_pDevice->m_Channels.size())
        return false;
    ztChannelData* channel = m_pDevice->m_Channels.at(row);
    ZTDevParamWrap* caps = m_pDevice->m_pParamWrap;
    DeviceIteminfo* own = channel->getDevice();
    ZTDevParamWrap* ownCaps = own ? own->m_pParamWrap : caps;
    const quint64 ch = quint64(channel->m_chNo);
    const bool battery = caps && caps->isBatterypowered(ch);
    m_pMobileStream->setVisible(IsDigtalChannel(m_pDevice->m_DevType, unsigned(m_pDevice->m_ChannelNum),
                                                unsigned(m_pDevice->m_AnalogNum), ch)
                                && m_pDevice->m_FactoryType == VendorType_ZT && ownCaps
                                && ownCaps->isSupportMobileStream(ch) && !battery);
    if (battery)
        channel->m_streamType = 0;
    m_pSubStream->setVisible(!battery);
    m_pMainStream->setVisible(true);
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    if (settings && settings->editionRelayStreamLimit) {
        m_pMainStream->setVisible(m_pDevice->m_RelayMode != 1 && !(caps && caps->isSupport4KType()));
        const QString model = settings->noStreamChoiceModel.value();
        if (!model.isEmpty() && caps && caps->m_DeviceNameType == model) {
            m_pMainStream->setVisible(false);
            m_pSubStream->setVisible(false);
            m_pMobileStream->setVisible(false);
        }
    }
    PreviewTree::enableStreamEntries(m_pMainStream, m_pSubStream, m_pMobileStream, channel->m_streamType);
    return true;
}

void PreviewDevList::contextMenuEvent(QContextMenuEvent* event)
{
    QListWidgetItem* at = itemAt(event->pos());
    if (!at || !prepareMenu(row(at)))
        return;
    m_pMenu->popup(event->globalPos());
}
