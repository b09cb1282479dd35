/*
 * Ties the channel table's parts together. A check in the header goes to the source model, the
 * model's own changes come back to the header, and the delegate's edit request opens a modal
 * dialog. The view shows a proxy model, so the source model is looked up at each use and view rows
 * are mapped before a channel is fetched. setModelAndDelegate makes the model and delegate
 * connections, so nothing reacts to rows before it has run.
 */
#include "checkboxtableview.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "modeltablepushbuttondelegate.h"
#include "widget_channel_modify.h"
#include "ztchanneldata.h"
#include "ztcheckboxheaderview.h"
#include "ztdevtablemodel.h"

#include <QSortFilterProxyModel>

CheckBoxTableView::CheckBoxTableView(QWidget* parent) : TableView(parent)
{
    m_pHeader = new ZtCheckBoxHeaderView(7, Qt::Horizontal, this);
    setHorizontalHeader(m_pHeader);
    connect(m_pHeader, &ZtCheckBoxHeaderView::checkStateChange, this, &CheckBoxTableView::checkStateChange);
    connect(m_pHeader, &QHeaderView::sectionClicked, this, &CheckBoxTableView::sortByColumnRes);
    m_pHeader->setMouseTracking(true);
    m_pHeader->installEventFilter(this);
    m_pHeader->setStretchLastSection(true);
    m_pHeader->setSortIndicatorShown(true);
    setMouseTracking(true);
}

void CheckBoxTableView::setModelAndDelegate(QAbstractItemModel* model, int checkColumn, bool deleteFlag, int value)
{
    m_bDelete = deleteFlag;
    m_value = value;
    setModel(model);
    // A model without a ztDevTableModel behind it gets no link to the header, and the rest of the
    // setup still runs.
    if (ztDevTableModel* source = ztDevTableModel::getProxySourceModel(model))
        connect(source, &ztDevTableModel::dataChangeToheader, this, &CheckBoxTableView::headerCheckBoxChange);
    m_pDelegate = new ModelTablePushbuttonDelegate(checkColumn, this);
    if (deleteFlag)
        m_pDelegate->setDeletePushButton(0);
    // The view does not take ownership of a delegate set this way.
    setItemDelegate(m_pDelegate);
    connect(m_pDelegate, &ModelTablePushbuttonDelegate::ModifyChnRow, this, &CheckBoxTableView::modifyChannel);
}

void CheckBoxTableView::ShowCurrentChannel(QList<ztChannelData*> channels)
{
    // The channels go to the model getDevTableModel hands out, not to one found through this
    // view's proxy.
    if (ztDevTableModel* m = ztDevTableModel::getDevTableModel())
        m->updataChannelInfo(channels);
}

void CheckBoxTableView::checkStateChange(Qt::CheckState state)
{
    if (ztDevTableModel* source = ztDevTableModel::getProxySourceModel(model()))
        source->checkStateChange(state);
}

void CheckBoxTableView::headerCheckBoxChange(Qt::CheckState state)
{
    if (m_pHeader)
        m_pHeader->setCheckState(state);
}

void CheckBoxTableView::sortByColumnRes(int column)
{
    // QHeaderView flips its sort indicator before it emits sectionClicked, so the order read here
    // is already the new one and a second click on a column reverses it.
    sortByColumn(column, m_pHeader->sortIndicatorOrder());
}

ztChannelData* CheckBoxTableView::channelOfViewRow(int viewRow) const
{
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(model());
    ztDevTableModel* source = ztDevTableModel::getProxySourceModel(model());
    if (!proxy || !source)
        return nullptr;
    // After sorting, view row 0 may show source row 5, and it is row 5 the channel has to come
    // from. A view row out of range maps to an invalid index and gives null below.
    const QModelIndex i = proxy->mapToSource(proxy->index(viewRow, 0));
    return i.isValid() && i.row() < source->rowCount() ? source->getChnByRow(i.row()) : nullptr;
}

void CheckBoxTableView::modifyChannel(int viewRow)
{
    ztChannelData* channel = channelOfViewRow(viewRow);
    if (!channel)
        return;
    // Without its device a channel cannot be modified, so the user gets a message and no dialog.
    if (!channel->getDevice()) {
        Msg().error(LoadStringFromID(61));
        return;
    }
    auto* content = new widget_channel_modify(channel, nullptr);
    Dialog_Base frame(content, LoadStringFromID(1173), nullptr, true, 0);
    frame.setWindowModality(Qt::ApplicationModal);
    // The call blocks in its own event loop until the dialog closes, which is why the frame can
    // live on the stack.
    frame.exec();
}
