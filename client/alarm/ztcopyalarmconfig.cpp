/*
 * Builds a dialog with the channel tree and two buttons, and reports the operator's choice through
 * doneRequest. It copies nothing itself: the ticks are handled by the tree's delegate, and acting
 * on them is left to the receiver of the signal.
 */
#include "ztcopyalarmconfig.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "ztalarmconfigdelege.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

ZTCopyAlarmConfig::ZTCopyAlarmConfig(QWidget* parent) : Widget_DialogBase(parent)
{
    InitWidget();
    // The buttons are null until InitWidget has created them, so the connections must come after
    // it.
    connect(m_pbtnYes, &QPushButton::clicked, this, &ZTCopyAlarmConfig::ConfirmCopyConfig);
    connect(m_pbtnCancel, &QPushButton::clicked, this, &ZTCopyAlarmConfig::CancelCopyConfig);
}

void ZTCopyAlarmConfig::InitWidget()
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    resize(220, 400);
    setMinimumSize(210, 400);
    m_pTree = new ZtTreeView(this);
    m_pTree->setObjectName(QStringLiteral("CopytreeView"));
    m_pTree->setMinimumSize(200, 400);
    m_pTree->setFocusPolicy(Qt::NoFocus);
    m_pTree->setIconSize(QSize(25, 25));
    m_pTree->setChannelDragEnabled(false);
    m_pTree->header()->hide();
    m_pbtnYes = new QPushButton(LoadStringFromID(754), this);
    m_pbtnCancel = new QPushButton(LoadStringFromID(755), this);
    for (QPushButton* b : {m_pbtnYes, m_pbtnCancel}) {
        b->setMinimumWidth(75);
        b->setObjectName(QStringLiteral("tablebtn"));
    }
    auto* box = new QVBoxLayout(this);
    box->addWidget(m_pTree, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_pbtnYes);
    row->addWidget(m_pbtnCancel);
    box->addLayout(row);

    // Without a group model the tree stays empty, but both buttons still work.
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        m_pProxy = new ztTreeModelProxy(true, this);
        m_pProxy->setRexType(1);
        m_pProxy->setDynamicSortFilter(true);
        // The source is set before the update and the sort, which need its rows.
        m_pProxy->setSourceModel(tree);
        m_pProxy->update();
        m_pProxy->sortAToZ();
        // Views do not take ownership of a model or an item delegate, hence the dialog as parent
        // of both.
        m_pTree->setModel(m_pProxy);
        m_pTree->setProxyModel(m_pProxy);
    }
    m_pDelegate = new ZTAlarmConfigDelege(1, this);
    m_pTree->setItemDelegate(m_pDelegate);
    // Item views paint on their viewport, so that is the widget to refresh; QOverload picks the
    // update() without arguments.
    connect(m_pDelegate, &ZTAlarmConfigDelege::UpDateConfigView, m_pTree->viewport(),
            QOverload<>::of(&QWidget::update));
}

void ZTCopyAlarmConfig::ConfirmCopyConfig()
{
    emit doneRequest(ResultType_Done, this);
}

void ZTCopyAlarmConfig::CancelCopyConfig()
{
    emit doneRequest(ResultType_Cancel, this);
}
