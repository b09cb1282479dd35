/*
 * Keeps a list widget in step with the views stored in the view table. The constructor loads the
 * views with their channels, and addScreenViewItemSub makes a row widget for each and enters the
 * pair in m_views, which from then on owns the view. A row's buttons emit modifyOrDelReq, and
 * ModifyOrDelItemRsp finds the view through the sending row and m_views. Hovering and double
 * clicks reach the list through an event filter on the rows. On rename and delete the table is
 * written first, and the row changes after that has worked.
 */
#include "previewviewscreenlist.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_confirmbox.h"
#include "ztmodifynamedialog.h"
#include "ztview.h"
#include "ztviewtable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace {

// Asks for a name, with the existing names and the current one handed to the dialog. Cancelling
// returns a null string, which callers test with isNull. The name is read before the local dialog
// is destroyed on return.
QString askViewName(const QStringList& names, const QString& current, int title)
{
    auto* content = new ZTModifyNameDialog(nullptr);
    content->setNameList(names, current);
    Dialog_Base dialog(content, LoadStringFromID(title), nullptr, true, 0);
    dialog.activateWindow();
    dialog.raise();
    if (dialog.exec() != ResultType_Done)
        return QString();
    return content->getName();
}

} // namespace

ListWidgetItem::ListWidgetItem(const QString& icon, const QString& name, bool hideButtons, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_bHideButtons(hideButtons)
{
    setObjectName(QStringLiteral("ListWidgetItem"));
    setStyleSheet(QStringLiteral("QToolButton#iconBtn{ color:#ffffff; border:0px;}"));
    m_pBtnIcon = new QToolButton(this);
    m_pBtnIcon->setObjectName(QStringLiteral("iconBtn"));
    m_pBtnIcon->setIconSize(QSize(32, 32));
    m_pBtnIcon->setIcon(QIcon(icon));
    m_pLabName = new QLabel(name, this);
    m_pLabName->setObjectName(QStringLiteral("m_pLabName"));
    m_pBtnEdit = new SSToolButton(this, false);
    m_pBtnEdit->setObjectName(QStringLiteral("m_pBtnEdit"));
    m_pBtnEdit->setIconSize(QSize(20, 20));
    m_pBtnEdit->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true), 3, 20, 6, 0);
    m_pBtnDel = new SSToolButton(this, false);
    m_pBtnDel->setObjectName(QStringLiteral("m_pBtnDel"));
    m_pBtnDel->setIconSize(QSize(20, 20));
    m_pBtnDel->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/delete"), true), 3, 20, 6, 0);
    m_pBtnEdit->hide();
    m_pBtnDel->hide();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_pBtnIcon);
    row->addWidget(m_pLabName, 1);
    row->addWidget(m_pBtnEdit);
    row->addWidget(m_pBtnDel);
    // Both buttons share one signal: true asks for a rename, false for a deletion. The button's
    // centre goes along in global coordinates, from which the list finds the item.
    connect(m_pBtnEdit, &QToolButton::clicked, this,
            [this] { emit modifyOrDelReq(m_pBtnEdit->mapToGlobal(m_pBtnEdit->rect().center()), true); });
    connect(m_pBtnDel, &QToolButton::clicked, this,
            [this] { emit modifyOrDelReq(m_pBtnDel->mapToGlobal(m_pBtnDel->rect().center()), false); });
}

void ListWidgetItem::ShowOrHideOpBtn(bool show)
{
    m_pBtnEdit->setVisible(show);
    m_pBtnDel->setVisible(show);
}

void ListWidgetItem::setViewName(const QString& name)
{
    m_name = name;
    m_pLabName->setText(name);
}

PreviewViewScreenList::PreviewViewScreenList(QWidget* parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("PreviewViewScreenList"));
    ZTViewTable table;
    const QList<ZTView*> rows = table.getViews();
    for (ZTView* row : rows) {
        // The list keeps its own copy, filled with its channels before the row is built, and the
        // loaded object is deleted.
        auto* view = new ZTView(*row);
        table.getViewChs(view->Channels, view->ID);
        addScreenViewItemSub(*view);
        delete row;
    }
}

// Frees the views, which are no QObjects the list would clean up by itself here. Pointers handed
// out by viewOf or switchScreenView end with them.
PreviewViewScreenList::~PreviewViewScreenList()
{
    qDeleteAll(m_views);
}

// Takes over the view although it comes by reference: it must have been made with new, since the
// list deletes it later. Nothing is written to the table here.
ListWidgetItem* PreviewViewScreenList::addScreenViewItemSub(ZTView& view)
{
    auto* row = new ListWidgetItem(Model_ServiceLocator::getViewPicPath(view.ScreenIndex), view.Name, false, this);
    connect(row, &ListWidgetItem::modifyOrDelReq, this, &PreviewViewScreenList::ModifyOrDelItemRsp);
    // The row widget covers its item, so mouse events go to the row. The filter lets the list see
    // them.
    row->installEventFilter(this);
    auto* item = new QListWidgetItem(this);
    item->setSizeHint(QSize(0, 40));
    setItemWidget(item, row);
    m_views.insert(row, &view);
    return row;
}

ListWidgetItem* PreviewViewScreenList::rowWidget(int r) const
{
    QListWidgetItem* it = item(r);
    return it ? qobject_cast<ListWidgetItem*>(itemWidget(it)) : nullptr;
}

// A row number out of range gives a null widget, which is no key of m_views, so the result is null
// as well.
ZTView* PreviewViewScreenList::viewOf(int r) const
{
    return m_views.value(rowWidget(r));
}

// Leaving out one view lets a rename keep its present name without clashing with itself. nullptr
// leaves out none.
QStringList PreviewViewScreenList::names(const ZTView* except) const
{
    QStringList out;
    for (ZTView* v : m_views)
        if (v != except)
            out << v->Name;
    return out;
}

// True means that the view is no longer the caller's, not that it was stored: after a failed write
// it has been deleted.
bool PreviewViewScreenList::addScreenViewItem(ZTView* view)
{
    if (!view)
        return false;
    const QString name = askViewName(names(nullptr), QString(), 876);
    if (name.isNull())
        return false;
    view->Name = name;
    ZTViewTable table;
    if (!table.addView(*view)) {
        delete view;
        return true;
    }
    // A view without its channels must not stay in the table, so the entry just added is removed
    // again.
    if (!table.addViewChs(*view)) {
        table.delView(view->ID);
        delete view;
        return true;
    }
    addScreenViewItemSub(*view);
    return true;
}

// Works only as a slot of a row's signal, because the row comes from sender(). Called directly it
// finds no view and returns.
void PreviewViewScreenList::ModifyOrDelItemRsp(QPoint globalPos, bool modify)
{
    auto* row = qobject_cast<ListWidgetItem*>(sender());
    ZTView* view = m_views.value(row);
    if (!view)
        return;
    ZTViewTable table;
    if (modify) {
        const QString name = askViewName(names(view), view->Name, 144);
        if (name.isNull() || name == view->Name)
            return;
        view->Name = name;
        // The label changes once the table has accepted the name.
        if (table.modView(*view))
            row->setViewName(name);
        return;
    }
    auto* box = new Widget_ConfirmBox(LoadStringFromID(20), nullptr, false, QString());
    // Declared outside the block so that it outlives the dialog, which is destroyed before the
    // deletion starts.
    int result = ResultType_Cancel;
    {
        Dialog_Base dialog(box, LoadStringFromID(312), nullptr, true, 0);
        dialog.activateWindow();
        result = dialog.exec();
    }
    if (result != ResultType_Confirm)
        return;
    // The row goes only once the deletion has run.
    if (!table.delViewWait(view->ID)) {
        Msg().error(LoadStringFromID(7300));
        return;
    }
    // The button's position normally leads straight to the item. If another item or none lies
    // there by now, the loop searches for the row widget itself.
    QListWidgetItem* item = itemAt(viewport()->mapFromGlobal(globalPos));
    if (!item || itemWidget(item) != row) {
        for (int i = 0; i < count(); ++i)
            if (itemWidget(this->item(i)) == row)
                item = this->item(i);
    }
    // The row leaves the map before its view is deleted, so eventFilter ignores late events from
    // it. takeItem hands the item over to the caller, hence the delete.
    m_views.remove(row);
    delete view;
    delete takeItem(this->row(item));
}

bool PreviewViewScreenList::eventFilter(QObject* watched, QEvent* event)
{
    auto* row = qobject_cast<ListWidgetItem*>(watched);
    if (row && m_views.contains(row)) {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // Makes the clicked row current before the signal goes out, so a receiver already
                // finds it selected.
                for (int i = 0; i < count(); ++i)
                    if (itemWidget(item(i)) == row)
                        setCurrentRow(i);
                emit switchScreenView(m_views.value(row));
            }
            break;
        case QEvent::Enter:
            // Rows built with hideButtons keep their buttons hidden under the pointer too.
            if (!row->buttonsHidden())
                row->ShowOrHideOpBtn(true);
            break;
        case QEvent::Leave:
            if (!row->buttonsHidden())
                row->ShowOrHideOpBtn(false);
            break;
        default:
            break;
        }
    }
    return QListWidget::eventFilter(watched, event);
}
