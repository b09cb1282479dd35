#include "ztemappage.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "zteditemapwidget.h"
#include "ztemap.h"
#include "ztemapmodeldelege.h"
#include "ztemapsmodel.h"
#include "ztemaptreeview.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kNoMapText = 9001;
}

ZTEmapPage::ZTEmapPage(QWidget* parent) : QFrame(parent)
{
    resize(999, 723);
    setWindowTitle(QStringLiteral("Form"));
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

ZTEmapPage::~ZTEmapPage()
{
    if (!m_bSaved)
        emit saveSig();
    delete m_pProxy;
}

void ZTEmapPage::CreateWidget()
{
    m_pTreeView = new ZTEmapTreeView(this);
    m_pTreeView->setObjectName(QStringLiteral("m_pTreeView"));
    m_pTreeView->setItemDelegate(new ZTEmapModelDelege(m_pTreeView));
    m_pTreeView->setFocusPolicy(Qt::NoFocus);
    m_pTreeView->setDragEnabled(true);
    m_pTreeView->setAcceptDrops(true);
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        m_pProxy = new ztTreeModelProxy(true, nullptr);
        m_pProxy->setRexType(1);
        m_pProxy->setSourceModel(tree);
        m_pProxy->setDynamicSortFilter(true);
        m_pProxy->update();
        m_pTreeView->setModel(m_pProxy);
        m_pTreeView->setProxyModel(m_pProxy);
    }
    m_pView = new ZTEditEmapWidget(this);
    m_pNoMap = new QLabel(this);
    m_pNoMap->setObjectName(QStringLiteral("m_pNoMapLabel"));
    m_pNoMap->setAlignment(Qt::AlignCenter);
}

void ZTEmapPage::CreateConnection()
{
    connect(this, &ZTEmapPage::saveSig, m_pView, &ZTEditEmapWidget::saveStateToDB);
}

void ZTEmapPage::CreateLayout()
{
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(5);
    row->setContentsMargins(2, 2, 2, 2);
    auto* left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout_3"));
    left->addWidget(m_pTreeView);
    row->addLayout(left, 1);
    row->addWidget(m_pView, 4);
    row->addWidget(m_pNoMap, 4);
}

void ZTEmapPage::SetStyle()
{
    ZTEMapsModel* maps = Model_ServiceLocator::getEmapmodel();
    const bool hasMap = maps && !maps->toList().isEmpty();
    m_pView->setVisible(hasMap);
    m_pNoMap->setVisible(!hasMap);
}

void ZTEmapPage::translateLanguage()
{
    m_pNoMap->setText(LoadStringFromID(kNoMapText));
}

void ZTEmapPage::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    m_pTreeView->expandAll();
    if (m_bOpened)
        return;
    ZTEMapsModel* maps = Model_ServiceLocator::getEmapmodel();
    if (!maps || maps->toList().isEmpty())
        return;
    m_bOpened = true;
    ZTEmap* first = maps->toList().first();
    maps->m_curEmapID = first->ID;
    m_pView->init(first, m_pView->width(), m_pView->height());
    // Watching only: no drops, no moving of objects.
    m_pView->setEditMode(false);
}

void ZTEmapPage::savedata()
{
    m_bSaved = true;
    emit saveSig();
}
