#include "ztdeltreeview.h"

#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztdeltreemodel.h"

#include <QHeaderView>

ZTDelTreeView::ZTDelTreeView(QWidget* parent) : QTreeView(parent)
{
    Init();
}

void ZTDelTreeView::Init()
{
    setFocusPolicy(Qt::ClickFocus);
    header()->hide();
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShadow(QFrame::Sunken);
    setIndentation(20);
    setAllColumnsShowFocus(true);
    setAnimated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    resizeColumnToContents(0);
}

ztDelTreeModel* ZTDelTreeView::shownModel() const
{
    if (m_treeType == ztDelTreeModel::LocalPlayback)
        return Model_ServiceLocator::getDelLocalTreeModel();
    if (m_treeType == ztDelTreeModel::LogSearch)
        return Model_ServiceLocator::getDelLogTreeModel();
    return nullptr;
}

void ZTDelTreeView::CreateConnect()
{
    // A view relays its own model only: a check in the log page's tree must
    // not start the playback page's month search.
    disconnect(m_relay);
    if (ztDelTreeModel* m = shownModel())
        m_relay = connect(m, &ztDelTreeModel::localPbMonthSearchReq, this, &ZTDelTreeView::localPbMonthSearch);
}

void ZTDelTreeView::settreetype(int kind)
{
    m_treeType = kind;
    ztDelTreeModel* m = shownModel();
    if (m)
        m->settype(kind);
    setModel(m);
    CreateConnect();
}

void ZTDelTreeView::clearChk()
{
    if (ztDelTreeModel* m = shownModel())
        m->clearchkList();
}

QList<ztChannelData*> ZTDelTreeView::getmodelList()
{
    ztDelTreeModel* m = m_treeType == ztDelTreeModel::LogSearch ? Model_ServiceLocator::getDelLogTreeModel()
                                                                 : Model_ServiceLocator::getDelLocalTreeModel();
    return m ? m->getchkList() : QList<ztChannelData*>();
}

void ZTDelTreeView::localPbMonthSearch(ztChannelData* channel, bool checked)
{
    emit localPbMonthSearchReqsig(channel, checked);
}
