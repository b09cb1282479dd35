/*
 * Shows the shared group tree through a filter proxy, starts drags from it and prepares its two
 * context menus. View indexes become tree nodes in nodeAt(), which dragging, the menus and the
 * name refresh go through. A right click makes the clicked node current, updates the entries for
 * it and pops the menu up; the entries are handled later, from the current index. They are created
 * once and reused, so the prepare methods must reset what an earlier node left in them. The USB
 * state arrives by signal, possibly after the menu is on screen.
 */
#include "previewtree.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "digitalchannel.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "ztpopmenuwidget.h"
#include "ztlivestate.h"
#include "ztpreviewmodeldelege.h"
#include "zttreemodel.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QSortFilterProxyModel>

#include <cstring>

const char* const PreviewTree::kDragFormat = "grouptree-drag";
bool PreviewTree::s_bDevTalkAvailable = true;
void (*PreviewTree::s_queryChName)(DeviceIteminfo*) = [](DeviceIteminfo* device) { device->queryChName(true); };

namespace {
// A QAction whose parent is a QActionGroup joins that group by itself, so the parent passed here
// also decides whether the group's triggered signal covers the entry.
QAction* entry(QObject* parent, int text)
{
    return new QAction(LoadStringFromID(text), parent);
}
} // namespace

PreviewTree::PreviewTree(QWidget* parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("PreviewTree"));
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setIconSize(QSize(21, 21));
    setItemDelegate(new ZTPreviewModelDelege(this));
    createMenus();
}

PreviewTree::~PreviewTree() = default;

void PreviewTree::createMenus()
{
    m_pGroupMenu = new ztPopMenuWidget(this);
    m_pGroupMenu->setObjectName(QStringLiteral("previewGroupMenu"));
    m_pChannelMenu = new ztPopMenuWidget(this);
    m_pChannelMenu->setObjectName(QStringLiteral("previewChannelMenu"));

    m_pGroupActions = new QActionGroup(this);
    m_pGroupActions->setExclusive(false);
    m_pMainStreamAll = entry(m_pGroupActions, 234);
    m_pSubStreamAll = entry(m_pGroupActions, 235);
    m_pOpenAll = entry(m_pGroupActions, 163);
    m_pCloseAll = entry(m_pGroupActions, 43);
    // Parented to the tree and not to the action group, so the group's triggered signal does not
    // report these four.
    m_pDevTalk = entry(this, 266);
    m_pPlayback = entry(this, 216);
    m_pRefreshChName = entry(this, 1285);
    m_pUsbControl = entry(this, 1257);

    m_pGroupMenu->addAction(m_pMainStreamAll);
    m_pGroupMenu->addAction(m_pSubStreamAll);
    m_pGroupMenu->addSeparator();
    m_pGroupMenu->addAction(m_pOpenAll);
    m_pGroupMenu->addAction(m_pCloseAll);
    m_pGroupMenu->addSeparator();
    if (Model_ServiceLocator::zt_nLoginType == 0)
        m_pGroupMenu->addAction(m_pPlayback);
    m_pGroupMenu->addAction(m_pDevTalk);
    m_pGroupMenu->addSeparator();
    m_pGroupMenu->addAction(m_pRefreshChName);
    m_pRefreshChName->setVisible(false);
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    if (settings && settings->editionUsbControl) {
        m_pGroupMenu->addSeparator();
        m_pGroupMenu->addAction(m_pUsbControl);
    } else {
        m_pUsbControl->setVisible(false);
    }
    connect(m_pRefreshChName, &QAction::triggered, this, [this] {
        // The device is looked up when the entry is triggered. A current node that is not a group
        // casts to null and nothing runs.
        auto* group = qobject_cast<ztGroupData*>(nodeAt(currentIndex()));
        ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
        DeviceIteminfo* device = group && devices ? devices->getDevItemByGrpID(group->m_id) : nullptr;
        if (device && s_queryChName)
            s_queryChName(device);
    });

    m_pChannelActions = new QActionGroup(this);
    m_pChannelActions->setExclusive(false);
    m_pMainStream = entry(m_pChannelActions, 238);
    m_pSubStream = entry(m_pChannelActions, 243);
    m_pMobileStream = entry(m_pChannelActions, 240);
    m_pMobileStream->setVisible(false);
    m_pChannelMenu->addAction(m_pMainStream);
    m_pChannelMenu->addAction(m_pSubStream);
    m_pChannelMenu->addAction(m_pMobileStream);
}

// A null proxy leaves the view's model as it was, and nodeAt() then takes view indexes as the
// tree's own.
void PreviewTree::setProxyModel(QSortFilterProxyModel* proxy)
{
    m_pProxy = proxy;
    if (proxy && model() != proxy)
        setModel(proxy);
}

ztItemData* PreviewTree::nodeAt(const QModelIndex& viewIndex) const
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !viewIndex.isValid())
        return nullptr;
    const QModelIndex source = m_pProxy ? m_pProxy->mapToSource(viewIndex) : viewIndex;
    // An index of another model must not be read as a node of this tree.
    if (!source.isValid() || source.model() != tree)
        return nullptr;
    return tree->objectPointFromIndex(source);
}

// Row is at bytes 0 to 3, column at 4 to 7, internal id at 8 to 15 and model pointer at 16 to 23,
// in the machine's byte order. A reader must use the same offsets and widths.
QByteArray PreviewTree::dragPayload(const QModelIndex& index)
{
    const qint32 row = index.row(), column = index.column();
    const quint64 id = quint64(index.internalId());
    const quint64 model = quint64(quintptr(index.model()));
    QByteArray bytes(24, '\0');
    std::memcpy(bytes.data(), &row, 4);
    std::memcpy(bytes.data() + 4, &column, 4);
    std::memcpy(bytes.data() + 8, &id, 8);
    std::memcpy(bytes.data() + 16, &model, 8);
    return bytes;
}

void PreviewTree::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->pos();
}

void PreviewTree::mouseMoveEvent(QMouseEvent* event)
{
    QTreeView::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if ((event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Drags the row under the press point; once the threshold is passed the cursor may already be
    // over a neighbour.
    startDrag(indexAt(m_pressPos));
}

void PreviewTree::startDrag(const QModelIndex& viewIndex)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    ztItemData* node = nodeAt(viewIndex);
    if (!tree || !node)
        return;
    // The payload carries the source index, since a proxy index's row and internal id mean nothing
    // to the tree model.
    const QModelIndex source = m_pProxy ? m_pProxy->mapToSource(viewIndex) : viewIndex;
    QPixmap picture;
    switch (node->getTreeItemType()) {
    case 1:
    case 2:
        picture = QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("model/grp_online"), true)).scaledToWidth(30);
        break;
    case 3:
        picture = QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("model/ch_online"), true)).scaledToWidth(20);
        break;
    default:
        return;
    }
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kDragFormat), dragPayload(source));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    if (!picture.isNull())
        drag->setPixmap(picture);
    drag->exec(Qt::MoveAction);
    // exec() returns after the drop or cancel, and the view may not have seen the button's
    // release; without the reset it could stay in a dragging or selecting state.
    setState(NoState);
}

void PreviewTree::enableStreamEntries(QAction* main, QAction* sub, QAction* mobile, qint64 k)
{
    main->setEnabled(k != 0);
    sub->setEnabled(k != 1);
    mobile->setEnabled(k == 0 || k == 1);
}

bool PreviewTree::prepareChannelMenu(ztChannelData* channel)
{
    if (!channel || !channel->m_bOnline)
        return false;
    DeviceIteminfo* device = channel->getDevice();
    ZTDevParamWrap* caps = device ? device->m_pParamWrap : nullptr;
    const quint64 ch = quint64(channel->m_chNo);
    const bool battery = caps && caps->isBatterypowered(ch);
    // device and caps are tested first because later terms dereference them. Mobile is offered for
    // a digital channel of a VendorType_ZT device that supports it and is not battery powered.
    const bool mobile = device && caps
                        && IsDigtalChannel(device->m_DevType, unsigned(device->m_ChannelNum),
                                           unsigned(device->m_AnalogNum), ch)
                        && device->m_FactoryType == VendorType_ZT && caps->isSupportMobileStream(ch) && !battery;
    m_pMobileStream->setVisible(mobile);
    // A battery channel loses the sub entry and is set to stream 0 in the channel itself, not just
    // in the menu. This precedes enableStreamEntries(), so a channel that had 1 shows main as its
    // current, disabled kind.
    if (battery) {
        m_pSubStream->setVisible(false);
        channel->m_streamType = 0;
    } else {
        m_pSubStream->setVisible(true);
    }
    enableStreamEntries(m_pMainStream, m_pSubStream, m_pMobileStream, channel->m_streamType);
    return true;
}

bool PreviewTree::prepareGroupMenu(ztGroupData* group)
{
    if (!group || group->getTreeItemType() != 2 || group->m_nOffline != 0)
        return false;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const QList<ztChannelData*> channels = tree ? tree->getAllChannel(group) : QList<ztChannelData*>();
    const int n = channels.size();
    int m = 0, s = 0, b = 0;
    for (ztChannelData* c : channels) {
        if (c->m_streamType == 0)
            ++m;
        else if (c->m_streamType == 1)
            ++s;
        DeviceIteminfo* d = c->getDevice();
        if (d && d->m_pParamWrap && d->m_pParamWrap->isBatterypowered(quint64(c->m_chNo)))
            ++b;
    }
    // Battery channels are not expected on the sub stream: with n = 4, b = 1 and s = 3, 3 >= 4 - 1
    // disables sub, while m = 2, s = 2, b = 0 leaves both enabled. m is tested first because
    // battery channels all on main also satisfy s >= n - b (0 >= 0), yet main is the one to
    // disable. An empty group takes the first branch too.
    if (m == n) {
        m_pMainStreamAll->setEnabled(false);
        m_pSubStreamAll->setEnabled(true);
    } else if (s == n || s >= n - b) {
        m_pMainStreamAll->setEnabled(true);
        m_pSubStreamAll->setEnabled(false);
    } else {
        m_pMainStreamAll->setEnabled(true);
        m_pSubStreamAll->setEnabled(true);
    }

    m_pDevTalk->setVisible(false);
    m_pRefreshChName->setVisible(false);
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo* device = devices ? devices->getDevItemByGrpID(group->m_id) : nullptr;
    ZTDevParamWrap* caps = device ? device->m_pParamWrap : nullptr;
    if (device && caps && caps->isSupportDevTalk() && caps->isSupportAudio() && s_bDevTalkAvailable) {
        m_pDevTalk->setVisible(true);
        const bool mine = device->m_pDevTalk != nullptr;
        m_pDevTalk->setText(LoadStringFromID(mine ? 273 : 266));
        // A device with a talk of its own keeps the entry enabled; another one has to wait until
        // there is neither a tile talk nor a device talk.
        m_pDevTalk->setEnabled(mine || (ZTLiveState::tileTalks <= 0 && !ZTLiveState::deviceTalk));
    }
    // Disabled before the query, so an answer arriving even during queryUsbState() can enable it.
    // Without an answer it stays disabled.
    m_pUsbControl->setEnabled(false);
    if (device && device->facade()) {
        m_pRefreshChName->setVisible(s_queryChName != nullptr);
        // The same device can be prepared many times; the unique connection keeps onUsbState()
        // from running once per earlier right click.
        connect(device, &DeviceIteminfo::ParseUsbJsonData, this, &PreviewTree::onUsbState, Qt::UniqueConnection);
        device->queryUsbState();
    }
    return true;
}

void PreviewTree::onUsbState(bool on)
{
    m_pUsbControl->setEnabled(true);
    m_bUsbState = on;
    m_pUsbControl->setText(LoadStringFromID(on ? 1258 : 1257));
}

void PreviewTree::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex viewIndex = indexAt(event->pos());
    ztItemData* node = nodeAt(viewIndex);
    if (!node)
        return;
    // The handlers act on the current item: the one under the menu.
    setCurrentIndex(viewIndex);
    bool shown = false;
    if (node->getTreeItemType() == 3)
        shown = prepareChannelMenu(static_cast<ztChannelData*>(node));
    else if (node->getTreeItemType() == 2)
        shown = prepareGroupMenu(static_cast<ztGroupData*>(node));
    if (!shown)
        return;
    (node->getTreeItemType() == 3 ? m_pChannelMenu : m_pGroupMenu)->popup(event->globalPos());
}
