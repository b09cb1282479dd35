/*
 * Shows the channel tree and its filter on the left and a stack on the right, where index 0 is the
 * map list and an opened map is added as a further page. A proxy filters the tree, so indexes are
 * mapped both ways: a tree click becomes a channel id sent to the open maps, and a hotspot press
 * becomes a tree row to select. Going back takes a map page off the stack and destroys it later,
 * through the event loop. Saving is one signal that reaches every open map page, sent on request
 * or else from the destructor.
 */
#include "ztemappage.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztconfigemapwidget.h"
#include "ztemap.h"
#include "ztemapmodeldelege.h"
#include "ztemaptreeview.h"
#include "ztchanneldata.h"
#include "ztselmapwidget.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegExp>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

ZTEmapPage::ZTEmapPage(QWidget* parent) : QFrame(parent)
{
    resize(999, 723);
    setWindowTitle(QStringLiteral("Form"));
    // The order matters: the layout, the connections and the translation all use widgets that
    // CreateWidget makes.
    CreateWidget();
    CreateLayout();
    CreateConnection();
    translateLanguage();
}

ZTEmapPage::~ZTEmapPage()
{
    // The map pages are child widgets, destroyed by the QWidget destructor after this body, so
    // they can still receive the signal here.
    if (!m_bSaved)
        emit saveSig();
    // The view goes before the proxy it uses as its model. The proxy has no parent, so this
    // destructor has to free it; it is null when there was no group model.
    delete m_pTreeView;
    m_pTreeView = nullptr;
    delete m_pProxy;
}

void ZTEmapPage::CreateWidget()
{
    m_FilterEdit = new QLineEdit(this);
    m_FilterEdit->setObjectName(QStringLiteral("m_FilterEdit"));
    m_FilterEdit->setClearButtonEnabled(true);
    m_pSearch = m_FilterEdit->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true)),
                                        QLineEdit::TrailingPosition);
    m_pTreeView = new ZTEmapTreeView(this);
    m_pTreeView->setObjectName(QStringLiteral("m_pTreeView"));
    // setItemDelegate takes no ownership, so the view is made the delegate's parent.
    m_pTreeView->setItemDelegate(new ZTEmapModelDelege(m_pTreeView));
    m_pTreeView->setFocusPolicy(Qt::NoFocus);
    m_pTreeView->setDragEnabled(true);
    m_pTreeView->setAcceptDrops(true);
    // Without a group model the tree stays empty and m_pProxy stays null, which is why the slots
    // test it.
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        m_pProxy = new ztTreeModelProxy(true, nullptr);
        m_pProxy->setRexType(1);
        m_pProxy->setSourceModel(tree);
        m_pProxy->setDynamicSortFilter(true);
        m_pProxy->update();
        m_pTreeView->setModel(m_pProxy);
        m_pTreeView->setProxyModel(m_pProxy);
    }
    m_pStackedWidget = new QStackedWidget(this);
    m_pStackedWidget->setObjectName(QStringLiteral("m_pStackedWidget"));
    m_pSelMapPage = new QWidget;
    m_pSelMapPage->setObjectName(QStringLiteral("m_pSelMapPage"));
    m_pSelMapWidget = new ZTSelMapWidget;
    m_pSelMapWidget->setObjectName(QStringLiteral("m_pSelMapWidget"));
}

void ZTEmapPage::CreateLayout()
{
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(5);
    row->setContentsMargins(2, 2, 2, 2);
    auto* left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout_3"));
    auto* filter = new QHBoxLayout;
    filter->setObjectName(QStringLiteral("horizontalLayout"));
    filter->addWidget(m_FilterEdit);
    left->addLayout(filter);
    left->addWidget(m_pTreeView);
    // Stretch 1 to 4: at a width of 999, margins and spacing leave 990, so about 198 for the tree
    // and 792 for the stack if the size hints allow.
    row->addLayout(left, 1);
    row->addWidget(m_pStackedWidget, 4);

    auto* listLayout = new QVBoxLayout(m_pSelMapPage);
    listLayout->setObjectName(QStringLiteral("verticalLayout"));
    listLayout->setSpacing(5);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(m_pSelMapPage);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(0, 0, 790, 717);
    auto* inner = new QVBoxLayout(contents);
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(m_pSelMapWidget);
    scroll->setWidget(contents);
    listLayout->addWidget(scroll);
    // Has to be the first page added: pressTreeChannel reads index 0 as "no map in front".
    m_pStackedWidget->addWidget(m_pSelMapPage);
    m_pStackedWidget->setCurrentIndex(0);
}

void ZTEmapPage::CreateConnection()
{
    connect(m_pSelMapWidget, &ZTSelMapWidget::openEmapEdit, this, &ZTEmapPage::openEmapEditRsp);
    // Queued because the signal is emitted while a signal of that same widget is still being
    // handled; a direct delete would destroy the sender under its own call.
    connect(this, &ZTEmapPage::removeConfigWidget, this, [](QWidget* widget) {
        widget->setParent(nullptr);
        delete widget;
    }, Qt::QueuedConnection);
    connect(m_pTreeView, &QTreeView::clicked, this, &ZTEmapPage::pressTreeChannel);
    connect(m_pSearch, &QAction::triggered, this, &ZTEmapPage::SearchFilter);
}

void ZTEmapPage::translateLanguage()
{
    m_FilterEdit->setPlaceholderText(LoadStringFromID(764));
}

void ZTEmapPage::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    m_pTreeView->expandAll();
}

void ZTEmapPage::SearchFilter()
{
    if (!m_pProxy)
        return;
    // FixedString takes the typed text literally, so "." or "*" is no wildcard; an empty text
    // matches everything.
    m_pProxy->setRegExp(QRegExp(m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_pProxy->update();
    m_pTreeView->expandAll();
}

void ZTEmapPage::openEmapEditRsp(ZTEmap* map, QWidget* previous)
{
    auto* host = new ZTConfigEmapWidget(this);
    host->setBackTarget(previous ? previous : m_pSelMapPage);
    // The host is not in the stack yet and has no laid-out size of its own, so it is given the
    // size of the stack.
    host->initEditEmapWidget(map, m_pStackedWidget->width(), m_pStackedWidget->height());
    host->SetEmapID();
    connect(host, &ZTConfigEmapWidget::onBackReq, this, &ZTEmapPage::goBackPrevWidgetRsp);
    // A followed link comes back to this slot with its own previous page, so list, map A and map B
    // pile up and are left in reverse order.
    connect(host, &ZTConfigEmapWidget::openRegionReq, this, &ZTEmapPage::openEmapEditRsp);
    connect(this, &ZTEmapPage::saveSig, host, &ZTConfigEmapWidget::saveData);
    connect(this, &ZTEmapPage::onTreeChannelSig, host, &ZTConfigEmapWidget::onTreeChannelClicked);
    connect(host, &ZTConfigEmapWidget::pressEmapObjSig, this, &ZTEmapPage::pressObjectResponse);
    m_pStackedWidget->addWidget(host);
    m_pStackedWidget->setCurrentWidget(host);
}

void ZTEmapPage::goBackPrevWidgetRsp(QWidget* previous)
{
    // The page to close is the one that sent the signal. Called directly, sender() is null and the
    // page is switched without removing one.
    auto* from = qobject_cast<QWidget*>(sender());
    if (!previous || m_pStackedWidget->indexOf(previous) < 0)
        return;
    if (auto* host = qobject_cast<ZTConfigEmapWidget*>(previous))
        host->SetEmapID();
    m_pStackedWidget->setCurrentWidget(previous);
    // removeWidget only takes the page out of the stack; the queued removeConfigWidget does the
    // delete.
    if (from && m_pStackedWidget->indexOf(from) >= 0) {
        m_pStackedWidget->removeWidget(from);
        emit removeConfigWidget(from);
    }
}

void ZTEmapPage::pressTreeChannel(const QModelIndex& index)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !m_pProxy || m_pStackedWidget->currentIndex() == 0)
        return;
    const QModelIndex source = m_pProxy->mapToSource(index);
    if (tree->objectTypeFromIndex(source) != 3)
        return;
    // Every open map page is connected to this signal, not just the one in front.
    if (auto* channel = dynamic_cast<ztChannelData*>(tree->objectPointFromIndex(source)))
        emit onTreeChannelSig(channel->m_id);
}

void ZTEmapPage::pressObjectResponse(quint64 channelId)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    ztChannelData* node = tree ? tree->getChForID(channelId) : nullptr;
    if (!node || !m_pProxy)
        return;
    // The index is invalid when the filter hides the channel; the selection then stays as it is.
    const QModelIndex index = m_pProxy->mapFromSource(tree->indexFromObject(node));
    if (!index.isValid())
        return;
    const QModelIndex parent = index.parent();
    // Opens the outer level before the inner one, so that the row is visible. setCurrentIndex does
    // not emit clicked, so the selection is not sent back to the maps as a tree press.
    if (parent.parent().isValid() && !m_pTreeView->isExpanded(parent.parent()))
        m_pTreeView->expand(parent.parent());
    if (parent.isValid() && !m_pTreeView->isExpanded(parent))
        m_pTreeView->expand(parent);
    m_pTreeView->setCurrentIndex(index);
}

void ZTEmapPage::savedata()
{
    // Set first, so that the destructor does not ask the pages to save again.
    m_bSaved = true;
    emit saveSig();
}
