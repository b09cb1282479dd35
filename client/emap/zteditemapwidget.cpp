/*
 * Shows one map with its objects and handles zoom, pan and, in edit mode, placing, moving,
 * changing and deleting objects. R, held by the overview in frame units, is the part of the map in
 * view; m_srcRect is that part in picture pixels, m_outRect the place where it is drawn. A zoom
 * change sets m_outRect and hands a new R to the overview, whose updateEditEmapRequest then sets
 * m_srcRect and moves the object widgets. Each object widget points at a record in m_objects, so
 * widgets are deleted before records.
 */
#include "zteditemapwidget.h"

#include "alarm_tablemodel.h"
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "dialog_titlebar.h"
#include "ztcuruserright.h"
#include "ztpreviewvideoforemap.h"
#include "model_servicelocator.h"
#include "widget_confirmbox.h"
#include "widget_emap_addhotregion.h"
#include "widget_emap_modify_object.h"
#include <QTableWidget>
#include "ztchanneldata.h"
#include "ztemapsmodel.h"
#include "ztemaptreeview.h"
#include "zttreemodel.h"
#include "model_msghelper.h"
#include "widget_emap_movepanel.h"
#include "widget_emap_object.h"
#include "widget_emap_thumbnails_preview.h"
#include "ztemap.h"
#include "ztemapobject.h"
#include "ztemapobjecttable.h"
#include "ztemappicture.h"
#include "ztemaptable.h"

#include <QDragEnterEvent>
#include <QMetaType>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QWheelEvent>

#include <cmath>

namespace {
constexpr int kNotSavedText = 9052;

// The refusal of a map picture (not JPEG or PNG, beyond the bound, cut short).
constexpr int kPictureRefusedText = 9000;

// The tolerance is relative: near 210 it is about 2e-10, but compared with 0 only an exact 0
// passes.
bool nearly(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

ZTEditEmapWidget::ZTEditEmapWidget(QWidget* parent) : QWidget(parent)
{
    qRegisterMetaType<QList<quint64>>("QList<quint64>");
    m_pPicture = new ZTEmapPicture(this);
    m_pMovePanel = new Widget_emap_movePanel(this);
    m_pMovePanel->hide();
    m_pPreview = new widget_emap_thumbnails_preview(this);
    m_pPreview->hide();
    connect(m_pMovePanel, &Widget_emap_movePanel::forwordToLeft, this, &ZTEditEmapWidget::forwordToLeft);
    connect(m_pMovePanel, &Widget_emap_movePanel::forwordToUp, this, &ZTEditEmapWidget::forwordToUp);
    connect(m_pMovePanel, &Widget_emap_movePanel::forwordToRight, this, &ZTEditEmapWidget::forwordToRight);
    connect(m_pMovePanel, &Widget_emap_movePanel::forwordToDown, this, &ZTEditEmapWidget::forwordToDown);
    connect(m_pMovePanel, &Widget_emap_movePanel::fullScreen, this, &ZTEditEmapWidget::fullScreen);
    connect(m_pMovePanel, &Widget_emap_movePanel::larger, this, &ZTEditEmapWidget::largerres);
    connect(m_pMovePanel, &Widget_emap_movePanel::smaller, this, &ZTEditEmapWidget::smaller);
    connect(m_pMovePanel, &Widget_emap_movePanel::valueChangedReq, this, &ZTEditEmapWidget::valueChangedRes);
    connect(m_pPreview, &widget_emap_thumbnails_preview::updateEditEmapRequest, this,
            &ZTEditEmapWidget::updateEditEmapRes);
    connect(m_pPicture, &ZTEmapPicture::ready, this, qOverload<>(&QWidget::update));
    setAcceptDrops(true);
    // The connection is queued, so the slot runs from the event loop after the tree has finished
    // the deletion it reports.
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        connect(tree, &ztTreeModel::deleteItemForhotSpotDeleted, this,
                qOverload<int, quint64>(&ZTEditEmapWidget::deleteEmapObject), Qt::QueuedConnection);
    if (alarm_tablemodel* alarms = alarm_tablemodel::getATModel()) {
        connect(alarms, &alarm_tablemodel::sendAlarmInfoForEmap, this, &ZTEditEmapWidget::processArrivedAlarm);
        connect(alarms, &alarm_tablemodel::clearAllAlarmForEmap, this, &ZTEditEmapWidget::processClearAllAlarmReq);
    }
    connect(m_pPicture, &ZTEmapPicture::failed, this, &ZTEditEmapWidget::pictureFailed);
    setAcceptDrops(true);
}

ZTEditEmapWidget::~ZTEditEmapWidget()
{
    // The object widgets point at the records: they go first.
    qDeleteAll(m_pPreview->m_objects);
    m_pPreview->m_objects.clear();
    qDeleteAll(m_objects);
}

// Yields 0 while the picture has no valid size; computeFitRate and the drawing code rely on that
// instead of a negative width.
double ZTEditEmapWidget::pictureWidth() const
{
    return m_pPicture->size().isValid() ? m_pPicture->size().width() : 0;
}

double ZTEditEmapWidget::pictureHeight() const
{
    return m_pPicture->size().isValid() ? m_pPicture->size().height() : 0;
}

// The fit is the largest zoom at which the whole picture is visible. A view of 800 x 600 and a
// picture of 1600 x 900 give min(0.5, 0.667) = 0.5. A zero w or h stands for the widget's own
// size.
void ZTEditEmapWidget::computeFitRate(int w, int h)
{
    const double W = w ? w : width();
    const double H = h ? h : height();
    const double pw = pictureWidth();
    const double ph = pictureHeight();
    // An empty picture has no fit: the zoom controls keep working on 1.
    m_fitRate = pw > 0 && ph > 0 ? std::min(W / pw, H / ph) : 1.0;
}

// Opens a map. The steps depend on each other: the fit needs the size of the loaded picture, the
// zoom may fall back on the fit, and the output rectangle needs the zoom. A refused picture is
// reported, but the objects are still loaded.
void ZTEditEmapWidget::init(ZTEmap* map, int w, int h)
{
    if (!map)
        return;
    m_pMap = map;
    const double z = map->ZoomRate;
    if (std::fabs(z) >= 1e-9)
        m_zoomRate = z > 1e-9 ? z : m_fitRate;
    m_bEditMode = true;
    m_pPreview->init(map, m_pPicture);
    if (!m_pPicture->load(map->Path))
        Msg().error(LoadStringFromID(kPictureRefusedText));
    computeFitRate(w, h);
    m_pMovePanel->move(10, 10);
    m_pMovePanel->show();
    // Without a positive zoom so far the map opens at the fit, both on the slider and in
    // m_zoomRate.
    if (m_zoomRate > 1e-12) {
        m_pMovePanel->setSliderValue(m_zoomRate);
    } else {
        m_pMovePanel->setSliderValue(m_fitRate);
        m_zoomRate = m_fitRate;
    }
    m_pPreview->move(w - m_pPreview->width(), height() - m_pPreview->height());
    m_pPreview->show();
    setObjectName(QStringLiteral("Emap_edit"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (std::fabs(z) < 1e-9) {
        // Never saved: the zoom stays, but its objects are read all the
        // same (they block a second drop of their channels and must be seen
        // to be removed).
        caculateoutPutImageRect(w, h);
        loadObjects();
        placeObjects();
    } else {
        restoreEmapInitStateFromDb(w, h);
    }
    m_pPreview->raise();
    update();
}

// Fit and output rectangle were derived from the picture's size, so both are worked out again
// after the failure. Before init there is no map to recompute.
void ZTEditEmapWidget::pictureFailed()
{
    Msg().error(LoadStringFromID(kPictureRefusedText));
    if (!m_pMap)
        return;
    computeFitRate(0, 0);
    caculateoutPutImageRect(0, 0);
    update();
}

// Replaces all widgets and records with the stored ones. Widgets go first because they point at
// the records, and the selection is cleared because it would point at a deleted widget.
void ZTEditEmapWidget::loadObjects()
{
    qDeleteAll(m_pPreview->m_objects);
    m_pPreview->m_objects.clear();
    m_pPreview->m_pSelected = nullptr;
    qDeleteAll(m_objects);
    m_objects.clear();
    ZTEmapObjectTable().getEmapObjectsByEmapID(m_pMap->ID, m_objects, this);
    // show() is needed before placeObjects: a child widget never shown counts as hidden and would
    // be skipped there.
    for (ZTEmapObject* o : m_objects)
        addObjectWidget(o)->show();
}

// The lambda reads m_bEditMode at each call, so existing widgets follow a switch to preview
// without being told. The caller still has to show and place the widget.
Widget_emap_Object* ZTEditEmapWidget::addObjectWidget(ZTEmapObject* object)
{
    auto* w = new Widget_emap_Object(object, this, [this] { return m_bEditMode; });
    connect(w, &Widget_emap_Object::eMapObjectPress, this, &ZTEditEmapWidget::ProcessEmapObjectPress);
    connect(w, &Widget_emap_Object::eMapObjectDBPress, this, &ZTEditEmapWidget::ProcessEmapObjectDBPress);
    m_pPreview->m_objects.append(w);
    return w;
}

// Moves the selection, of which there is at most one. The previous widget loses its mark first,
// even when it is the same one; with marks false the new one is selected but not marked.
void ZTEditEmapWidget::select(Widget_emap_Object* widget, bool marks)
{
    if (Widget_emap_Object* previous = m_pPreview->m_pSelected)
        previous->clearMousePress();
    m_pPreview->m_pSelected = widget;
    if (widget && marks)
        widget->mousePress();
}

void ZTEditEmapWidget::ProcessEmapObjectPress()
{
    auto* w = qobject_cast<Widget_emap_Object*>(sender());
    // A signal from a widget that has left the list is ignored.
    if (!w || !m_pPreview->m_objects.contains(w))
        return;
    select(nullptr, false);
    m_pPreview->m_pSelected = w;
    // Remembers the position before a possible drag. mouseReleaseEvent compares with it and falls
    // back on it when the write fails.
    m_storedPos = QPointF(w->getEmapObject()->CoordinateX, w->getEmapObject()->CoordinateY);
    w->setEmapObjectOnly();
    w->raise();
    // raise() put the object above its siblings, so the overview has to be lifted over it again.
    m_pPreview->raise();
    w->mousePress();
    emit showEditEmapObjectButton(m_bEditMode, w->getEmapObject()->Type);
    emit pressEmaoObjectReq(w->getEmapObject()->ChannelID);
}

// Shared by all map views, so the limit on pop-ups holds across them.
int ZTEditEmapWidget::s_nDialogNums = 0;

// A QPointer becomes null when its dialog is deleted. Such entries are skipped here but stay in
// m_popups.
QList<Dialog_Base*> ZTEditEmapWidget::popups() const
{
    QList<Dialog_Base*> open;
    for (const QPointer<Dialog_Base>& d : m_popups)
        if (d)
            open.append(d);
    return open;
}

void ZTEditEmapWidget::ProcessEmapObjectDBPress()
{
    auto* w = qobject_cast<Widget_emap_Object*>(sender());
    if (!w || !m_pPreview->m_objects.contains(w))
        return;
    select(w, false);
    const ZTEmapObject* o = w->getEmapObject();
    // A double click edits in edit mode. In preview it opens the linked map of a region or the
    // live picture of a channel.
    if (m_bEditMode) {
        modifyEmapObject();
        return;
    }
    if (o->Type == 1) {
        if (ZTEMapsModel* maps = Model_ServiceLocator::getEmapmodel())
            if (ZTEmap* linked = maps->getEmapForID(o->LinkMapID))
                emit onDbClickRegion(linked);
        return;
    }
    if (o->Type != 0)
        return;
    // The record holds only an id. The channel may have left the tree since, and then the click
    // does nothing.
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    ztChannelData* node = tree ? tree->getChForID(o->ChannelID) : nullptr;
    if (!node)
        return;
    ZTCurUserRight* right = Model_ServiceLocator::getCurUserRight();
    if (!right || !right->isPermissionChannelLiveview(node)) {
        Msg().error(LoadStringFromID(183));
        return;
    }
    // One pop-up per channel: an open one comes to the front instead of a second stream.
    for (Dialog_Base* open : popups()) {
        auto* video = qobject_cast<ZTPreviewVideoForEmap*>(open->getMainWidget());
        if (video && video->channel() == node) {
            open->raise();
            open->activateWindow();
            return;
        }
    }
    if (s_nDialogNums >= kMaxPopups)
        return;
    // The stream starts once the tile is inside its shown pop-up: a window
    // handle taken before would be lost when the tile moves into the dialog.
    auto* video = new ZTPreviewVideoForEmap(nullptr, nullptr, true, false);
    auto* dialog = new Dialog_Base(video, node->itemName(), parentWidget(), false, 0);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (Dialog_TitleBar* title = dialog->getDialogTitle())
        title->setMoreBtnVisble(true);
    connect(dialog, &Dialog_Base::sendCloseReq, this, &ZTEditEmapWidget::delDialog);
    // The count follows the pop-ups that exist, however one goes.
    ++s_nDialogNums;
    // No context object is given, so the count also falls when the pop-up is destroyed after this
    // view.
    connect(dialog, &QObject::destroyed, [] { --s_nDialogNums; });
    // Pop-ups are staggered by the number already open: the first has offset 0, the third 100
    // pixels right and down.
    const int n = s_nDialogNums - 1;
    m_popups.append(dialog);
    dialog->move(mapToGlobal(pos()) + QPoint(50 * n, 50 * n));
    dialog->activateWindow();
    dialog->show();
    video->setChannel(node);
}

void ZTEditEmapWidget::delDialog()
{
    auto* dialog = qobject_cast<Dialog_Base*>(sender());
    if (!dialog)
        return;
    m_popups.removeAll(QPointer<Dialog_Base>(dialog));
    // Deleted later, because the dialog is still inside the signal that called this slot.
    dialog->deleteLater();
}

// Clicking a channel in the tree selects its object on this map. If it has none, found stays null
// and the current selection is cleared.
void ZTEditEmapWidget::onTreeChannelResp(quint64 channelId)
{
    Widget_emap_Object* found = nullptr;
    for (Widget_emap_Object* w : m_pPreview->m_objects) {
        const ZTEmapObject* o = w->getEmapObject();
        if (o->ChannelID == channelId && m_pMap && o->EmapID == m_pMap->ID) {
            found = w;
            break;
        }
    }
    select(found, true);
}

void ZTEditEmapWidget::processArrivedAlarm(alarm_modelitem* item, quint64 channelId)
{
    if (!m_pMap || !item)
        return;
    // Regions are skipped by type, as they carry channel id 0. Every spot of the channel lights
    // up, not just the first.
    for (Widget_emap_Object* w : m_pPreview->m_objects)
        if (w->getEmapObject()->Type == 0 && w->getEmapObject()->ChannelID == channelId)
            w->setHotSpotWithLight(item);
}

void ZTEditEmapWidget::processClearAllAlarmReq()
{
    if (!m_pMap)
        return;
    for (Widget_emap_Object* w : m_pPreview->m_objects)
        w->setEmapObjectOnly();
}

void ZTEditEmapWidget::clearAllAlarm()
{
    for (Widget_emap_Object* w : m_pPreview->m_objects)
        w->clearAlarmLight();
}

// Removes the selected object after a confirmation: row, widget, channel mark and record.
void ZTEditEmapWidget::deleteEmapObject()
{
    Widget_emap_Object* w = m_pPreview->m_pSelected;
    if (!w) {
        Msg().warning(LoadStringFromID(1184));
        return;
    }
    const int type = w->getEmapObject()->Type;
    auto* box = new Widget_ConfirmBox(type == 0 ? LoadStringFromID(1188) : type == 1 ? LoadStringFromID(1189) : QString(),
                                      nullptr, false, QString());
    Dialog_Base dialog(box, LoadStringFromID(45), nullptr, true, 0);
    // exec() runs an event loop in which the queued overload below can delete w. That overload
    // clears m_pSelected, so comparing the pointers tells whether w still exists before it is
    // used.
    if (dialog.exec() != ResultType_Confirm || m_pPreview->m_pSelected != w)
        return;
    ZTEmapObject* o = w->getEmapObject();
    w->setParent(nullptr);
    if (m_pPreview->m_objects.contains(w)) {
        ZTEmapObjectTable().deleteEmapObject(o);
        m_pPreview->m_objects.removeOne(w);
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        ZTEMapsModel* maps = Model_ServiceLocator::getEmapmodel();
        ztChannelData* node = tree && o->Type == 0 ? tree->getChForID(o->ChannelID) : nullptr;
        // The tree's mark is cleared only when the model reports the pair of this channel and map
        // as removed. A region has no node and skips this.
        if (node && maps && maps->removeChannelInEmapPair(int(o->ChannelID), int(m_pMap->ID))) {
            node->m_bOnEmap = false;
            tree->updateChannelhotSpot(node);
        }
    }
    m_pPreview->m_pSelected = nullptr;
    // The widget goes before the record it points at; o was fetched earlier for that reason.
    delete w;
    m_objects.removeOne(o);
    delete o;
    // -1 tells the page that nothing is selected any more.
    emit showEditEmapObjectButton(true, -1);
}

// The arguments are not used: every channel object is checked against the tree, so one call also
// clears up after several deletions.
void ZTEditEmapWidget::deleteEmapObject(int kind, quint64 id)
{
    Q_UNUSED(kind);
    Q_UNUSED(id);
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || m_pPreview->m_objects.isEmpty())
        return;
    // Queued behind the deletion: whatever channel the tree lacks now has left.
    for (int i = m_pPreview->m_objects.size() - 1; i >= 0; --i) {
        Widget_emap_Object* w = m_pPreview->m_objects.at(i);
        ZTEmapObject* o = w->getEmapObject();
        // Regions stay, as they belong to no channel.
        if (o->Type != 0 || tree->getChForID(o->ChannelID))
            continue;
        if (m_pPreview->m_pSelected == w)
            m_pPreview->m_pSelected = nullptr;
        m_pPreview->m_objects.removeAt(i);
        delete w;
        m_objects.removeOne(o);
        delete o;
    }
}

// Edits the selected object in a dialog. Changes show on the map while it is open, but nothing is
// stored until it is confirmed, so a cancel or a failed write has to put the display back.
void ZTEditEmapWidget::modifyEmapObject()
{
    Widget_emap_Object* w = m_pPreview->m_pSelected;
    if (!w) {
        Msg().warning(LoadStringFromID(1184));
        return;
    }
    ZTEmapObject* o = w->getEmapObject();
    if (!o) {
        Msg().warning(LoadStringFromID(1185));
        return;
    }
    // Read before the dialog opens, because the picture type can change while it is open.
    const int picType = o->picType;
    auto* content = new Widget_emap_modify_object(o, nullptr);
    connect(content, &Widget_emap_modify_object::textColorChange, w,
            [w](const QString& c) { w->setpaintColor(QColor(c)); });
    connect(content, &Widget_emap_modify_object::backGroundColorChange, w,
            [w](const QString& c) { w->setbackgroundColor(QColor(c)); });
    connect(content, &Widget_emap_modify_object::objectNameChange, w, &Widget_emap_Object::setEmapObjectName);
    connect(content, &Widget_emap_modify_object::picTypeChange, w, &Widget_emap_Object::setPicType);
    Dialog_Base dialog(content, o->Type == 0 ? LoadStringFromID(1186) : o->Type == 1 ? LoadStringFromID(1187) : QString(),
                       nullptr, true, 0);
    const int result = dialog.exec();
    // Name and colours come from o, which still holds the stored values at this point; only the
    // picture type needs its saved copy.
    const auto restore = [&] {
        w->setpaintColor(QColor(o->ColorName));
        w->setEmapObjectName(o->Name);
        w->setbackgroundColor(QColor(o->Reserve4));
        w->setPicType(picType);
    };
    if (result == ResultType_Cancel) {
        restore();
        return;
    }
    // The new values go into a copy first. The name and colours in o follow only once the row is
    // written, which is what restore relies on.
    ZTEmapObject copy(*o);
    copy.Name = content->getObjectName();
    copy.ColorName = content->getColorName();
    copy.Reserve4 = content->getBackGroundName();
    if (!ZTEmapObjectTable().modifyEmapObject(&copy)) {
        // Not written: the screen shows what is stored.
        o->picType = quint8(picType);
        restore();
        Msg().error(LoadStringFromID(kNotSavedText));
        return;
    }
    o->Name = copy.Name;
    o->ColorName = copy.ColorName;
    o->Reserve4 = copy.Reserve4;
    w->setpaintColor(QColor(o->ColorName));
    w->setbackgroundColor(QColor(o->Reserve4));
    w->setEmapObjectName(o->Name);
    w->updatehotSpotToolTips();
}

// Lets the user pick other maps and adds a region linking to each. The regions start stacked in
// the centre of the drawn picture and are dragged apart afterwards.
void ZTEditEmapWidget::addHotRegion()
{
    ZTEMapsModel* maps = Model_ServiceLocator::getEmapmodel();
    if (!m_pMap || !maps)
        return;
    // Maps this one does not lead to yet, other than itself.
    QList<ZTEmap*> linkable;
    for (ZTEmap* m : maps->toList()) {
        if (m == m_pMap || m->ID == m_pMap->ID)
            continue;
        bool linked = false;
        // Only regions count: a channel object has LinkMapID 0 and leads to no map.
        for (const ZTEmapObject* o : m_objects)
            linked = linked || (o->Type == 1 && o->LinkMapID == m->ID);
        if (!linked)
            linkable.append(m);
    }
    if (linkable.isEmpty()) {
        Msg().info(LoadStringFromID(1190));
        return;
    }
    auto* content = new Widget_emap_addHotRegion(m_pMap, linkable, nullptr);
    Dialog_Base dialog(content, LoadStringFromID(1191), nullptr, true, 0);
    if (dialog.exec() != ResultType_Done)
        return;
    QTableWidget* table = content->getTableWidget();
    const QPoint centre(int(std::trunc(m_outRect.x() + m_outRect.width() / 2)),
                        int(std::trunc(m_outRect.y() + m_outRect.height() / 2)));
    const QRectF R = m_pPreview->viewRect();
    const QList<ZTEmap*> rows = content->getEmapList();
    // Rows and maps run in parallel, so row i belongs to rows[i]; the double bound keeps the index
    // within both.
    for (int i = 0; i < rows.size() && i < table->rowCount(); ++i) {
        if (table->item(i, 0)->checkState() != Qt::Checked)
            continue;
        auto* o = new ZTEmapObject;
        o->EmapID = m_pMap->ID;
        o->LinkMapID = rows[i]->ID;
        o->Type = 1;
        o->Name = table->item(i, 1)->text();
        // The English name, so the region draws in its colour in every language.
        o->ColorName = table->item(i, 2)->data(Widget_emap_addHotRegion::kColorNameRole).toString();
        o->ChannelID = 0;
        o->CoordinateX = centre.x();
        o->CoordinateY = centre.y();
        // A refused row drops only this region; the other checked ones are still tried.
        if (!ZTEmapObjectTable().addEmapObject(o)) {
            delete o;
            Msg().error(LoadStringFromID(1192));
            continue;
        }
        m_objects.append(o);
        Widget_emap_Object* w = addObjectWidget(o);
        w->move(centre.x() - 20, centre.y() - 20);
        w->show();
        w->raise();
        m_pPreview->raise();
        // Passes the offset from the drawn picture's corner, scaled to frame units: with m_outRect
        // 800 wide and R 105 wide, a centre 400 pixels in becomes 52.5. An empty picture would
        // divide by zero.
        if (m_outRect.width() > 0 && m_outRect.height() > 0)
            m_pPreview->saveEmapobjectPos((centre.x() - m_outRect.x()) * R.width() / m_outRect.width(),
                                          (centre.y() - m_outRect.y()) * R.height() / m_outRect.height(), w);
        emit showEditEmapObjectButton(true, 1);
    }
}

// Serves drag enter, move and drop alike, as Qt derives those events from QDropEvent. source() is
// null for a drag from another application, so such a drag is refused.
bool ZTEditEmapWidget::acceptsDrag(const QDropEvent* event) const
{
    return m_bEditMode && m_pMap && qobject_cast<ZTEmapTreeView*>(event->source())
           && event->mimeData()->hasFormat(QLatin1String(ZTEmapTreeView::kDragFormat));
}

// Ends the drag that mouseMoveEvent carried out on the record, by writing the new position or
// undoing it.
void ZTEditEmapWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Only a release over the object widget itself writes its position at once.
    auto* w = qobject_cast<Widget_emap_Object*>(childAt(event->localPos().toPoint()));
    if (!w || !m_pPreview->m_objects.contains(w) || w != m_pPreview->m_pSelected || !m_bEditMode)
        return;
    const QRectF R = m_pPreview->viewRect();
    ZTEmapObject* o = w->getEmapObject();
    // A plain click leaves the record unchanged and writes nothing.
    if (QPointF(o->CoordinateX, o->CoordinateY) == m_storedPos)
        return;
    // The record holds a position on the whole map, but the call takes an offset from R's corner,
    // hence the subtraction.
    if (m_pPreview->saveEmapobjectPos(o->CoordinateX - R.x(), o->CoordinateY - R.y(), w)) {
        // The new position becomes the one a later failed write returns to.
        m_storedPos = QPointF(o->CoordinateX, o->CoordinateY);
        return;
    }
    // Not written: the screen shows what is stored.
    o->CoordinateX = m_storedPos.x();
    o->CoordinateY = m_storedPos.y();
    placeObjects();
    Msg().error(LoadStringFromID(kNotSavedText));
}

void ZTEditEmapWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrag(event)) {
        // Only preview mode gets a message; a foreign drag is refused silently.
        if (!m_bEditMode)
            Msg().warning(LoadStringFromID(1182));
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ZTEditEmapWidget::dragMoveEvent(QDragMoveEvent* event)
{
    // Tested at each move, so the cursor shows a refusal over the margin beside the picture.
    if (acceptsDrag(event) && m_outRect.contains(event->pos())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Turns a channel dragged from the tree into an object on the map.
void ZTEditEmapWidget::dropEvent(QDropEvent* event)
{
    const QPoint drop = event->pos();
    if (!acceptsDrag(event) || !m_outRect.contains(drop)) {
        event->ignore();
        return;
    }
    // The value names a node only when the tree still has it: never a cast.
    ztChannelData* node = ZTEmapTreeView::channelFromDrag(event->mimeData());
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    ZTEMapsModel* maps = Model_ServiceLocator::getEmapmodel();
    if (!node || !tree) {
        event->ignore();
        return;
    }
    auto* o = new ZTEmapObject;
    o->ChannelID = node->m_id;
    o->Type = 0;
    o->EmapID = m_pMap->ID;
    o->Name = node->itemName();
    o->LinkMapID = 0;
    o->CoordinateX = drop.x();
    o->CoordinateY = drop.y();
    // The mark and the pair follow a stored row only.
    if (!ZTEmapObjectTable().addEmapObject(o)) {
        delete o;
        Msg().error(LoadStringFromID(1183));
    } else {
        // Sets the mark that deleteEmapObject clears again, and has the tree refresh its entry.
        node->m_bOnEmap = true;
        tree->updateChannelhotSpot(node);
        if (maps)
            maps->addChannelInEmapPair(int(quint32(o->ChannelID)), int(quint32(m_pMap->ID)));
        m_objects.append(o);
        Widget_emap_Object* w = addObjectWidget(o);
        // The drop point ends up 20 pixels inside the widget's corner, the same offset that
        // placeObjects and dragging use.
        w->move(drop.x() - 20, drop.y() - 20);
        w->show();
        w->raise();
        m_pPreview->raise();
        select(w, true);
        const QRectF R = m_pPreview->viewRect();
        // Converts the drop point to an offset from R's corner in frame units. m_outRect cannot be
        // empty here, since it contains the drop point.
        m_pPreview->saveEmapobjectPos((drop.x() - m_outRect.x()) * R.width() / m_outRect.width(),
                                      (drop.y() - m_outRect.y()) * R.height() / m_outRect.height(), w);
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    emit showEditEmapObjectButton(true, 0);
}

// Brings back zoom and view rectangle as saveStateToDB stored them. setViewRect only assigns R and
// signals nothing.
void ZTEditEmapWidget::restoreEmapInitStateFromDb(int w, int h)
{
    m_zoomRate = m_pMap->ZoomRate > 0 ? m_pMap->ZoomRate : m_fitRate;
    loadObjects();
    m_pPreview->setViewRect(QRectF(m_pMap->CoordinateX, m_pMap->CoordinateY, m_pMap->Width, m_pMap->Height));
    // With false the stored R is left alone; otherwise a fresh one would be computed over it.
    caculateoutPutImageRect(w, h, false);
    m_pPreview->restorLastStatus();
}

// Works out where the picture is drawn and how much of it is visible. Take a view of 800 x 600, a
// picture of 1600 x 900 and a frame of 210 x 180. At zoom 0.5 the picture measures 800 x 450 and
// fits, centred at (0, 75). At zoom 1 it exceeds the view both ways, so m_outRect fills the view
// and R becomes 800 * 210 / 1600 = 105 by 180 * 600 / 900 = 120.
void ZTEditEmapWidget::caculateoutPutImageRect(int w, int h, bool moveRect)
{
    if (!m_pMap)
        return;
    double W = w;
    double H = h;
    if (w == 0 && h == 0) {
        W = width();
        H = height();
    }
    const double sw = pictureWidth() * m_zoomRate;
    const double sh = pictureHeight() * m_zoomRate;
    const double FW = m_pPreview->frameWidth();
    const double FH = m_pPreview->frameHeight();
    bool whole = false;
    if (W >= sw && H >= sh) {
        m_outRect = QRectF((W - sw) / 2, (H - sh) / 2, sw, sh);
        whole = true;
    } else if (sw > W && sh > H) {
        m_outRect = QRectF(0, 0, W, H);
    } else if (W > sw) {
        m_outRect = QRectF((W - sw) / 2, 0, sw, height());
    } else if (H > sh) {
        m_outRect = QRectF(0, (H - sh) / 2, width(), sh);
    }
    // The caller has set R itself and only needs m_outRect.
    if (!moveRect)
        return;
    if (whole)
        m_pPreview->setInputParam(0, 0, 0, 0);
    else
        m_pPreview->setInputParam(W * FW / sw, FH * H / sh, 0, 0);
}

// Runs when the overview reports a change of R. The source rectangle is R scaled from frame units
// to picture pixels: in a frame 210 wide with a picture of 1600, an x of 52.5 becomes 400.
void ZTEditEmapWidget::updateEditEmapRes()
{
    const QRectF R = m_pPreview->viewRect();
    const double FW = m_pPreview->frameWidth();
    const double FH = m_pPreview->frameHeight();
    const double pw = pictureWidth();
    const double ph = pictureHeight();
    // When R covers the full frame the picture's exact size is used, free of the rounding of the
    // products below.
    if (nearly(R.x(), 0) && nearly(R.y(), 0) && nearly(R.width(), FW) && nearly(R.height(), FH))
        m_srcRect = QRectF(0, 0, pw, ph);
    else
        m_srcRect = QRectF(R.x() * pw / FW, R.y() * ph / FH, R.width() * pw / FW, R.height() * ph / FH);
    update();
    placeObjects();
}

// Turns map positions into widget positions, the reverse of what mouseMoveEvent does. With R at
// 52.5 and 105 wide, and m_outRect at 0 and 800 wide, an object at 105 lies at 52.5 * 800 / 105 =
// 400, and its widget moves to 380.
void ZTEditEmapWidget::placeObjects()
{
    const QRectF R = m_pPreview->viewRect();
    // R's size is a divisor below, and it may still be empty before the first layout.
    if (R.width() <= 0 || R.height() <= 0)
        return;
    for (Widget_emap_Object* w : m_pPreview->m_objects) {
        if (w->isHidden())
            continue;
        const ZTEmapObject* o = w->getEmapObject();
        const double x = (o->CoordinateX - R.x()) * m_outRect.width() / R.width() - 20 + m_outRect.x();
        const double y = (o->CoordinateY - R.y()) * m_outRect.height() / R.height() - 20 + m_outRect.y();
        // Far outside the picture stays far outside, within what a widget
        // position can hold.
        w->move(int(std::trunc(qBound(-1e6, x, 1e6))), int(std::trunc(qBound(-1e6, y, 1e6))));
    }
}

// Scaling happens while painting, from m_srcRect to m_outRect, so both must be up to date before
// update() is called.
void ZTEditEmapWidget::paintEvent(QPaintEvent*)
{
    if (!m_pMap || !m_pPicture->isReady())
        return;
    QPainter p(this);
    p.drawPixmap(m_outRect, m_pPicture->pixmap(), m_srcRect);
}

// The zoom stays the same; the fit, the visible part and the overview's corner depend on the
// widget's size.
void ZTEditEmapWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_pMap)
        return;
    computeFitRate(0, 0);
    caculateoutPutImageRect(0, 0);
    m_pPreview->move(width() - m_pPreview->width(), height() - m_pPreview->height());
}

// Each of the four arrow slots shifts R by 3 frame units and keeps its size. With a frame 210 wide
// and a picture of 1600 pixels that is about 23 picture pixels.
void ZTEditEmapWidget::forwordToLeft()
{
    const QRectF R = m_pPreview->viewRect();
    m_pPreview->setInputParam(R.width(), R.height(), -3, 0);
}

void ZTEditEmapWidget::forwordToUp()
{
    const QRectF R = m_pPreview->viewRect();
    m_pPreview->setInputParam(R.width(), R.height(), 0, -3);
}

void ZTEditEmapWidget::forwordToDown()
{
    const QRectF R = m_pPreview->viewRect();
    m_pPreview->setInputParam(R.width(), R.height(), 0, 3);
}

void ZTEditEmapWidget::forwordToRight()
{
    const QRectF R = m_pPreview->viewRect();
    m_pPreview->setInputParam(R.width(), R.height(), 3, 0);
}

// Only the slider is set; valueChangedRes does the rest. It counts in percent, and truncation
// keeps the requested value from exceeding the fit: 0.567 gives 56.
void ZTEditEmapWidget::fullScreen()
{
    m_pMovePanel->getSlider()->setValue(int(std::trunc(m_fitRate * 100)));
}

void ZTEditEmapWidget::largerres()
{
    int a = int(std::trunc(1.07 * m_zoomRate * 100));
    // At low zoom 7 percent can vanish in the truncation: 0.10 gives 10.7, which is 10 again. The
    // extra 4 then moves the slider to 14.
    if (a == int(std::trunc(m_zoomRate * 100)))
        a += 4;
    m_pMovePanel->getSlider()->setValue(a);
}

// Needs no such extra step, as truncation already goes downwards: 0.50 gives 46.7 and so 46.
void ZTEditEmapWidget::smaller()
{
    m_pMovePanel->getSlider()->setValue(int(std::trunc(m_zoomRate / 1.07 * 100)));
}

// The buttons, the wheel and the slider itself all arrive here, so zoom and layout change
// together. A value of 150 means zoom 1.5.
void ZTEditEmapWidget::valueChangedRes(int value)
{
    m_zoomRate = value / 100.0;
    caculateoutPutImageRect(0, 0);
}

// Like the buttons, the wheel goes through the slider and leaves m_zoomRate to valueChangedRes.
void ZTEditEmapWidget::wheelEvent(QWheelEvent* event)
{
    const double z = event->angleDelta().y() > 0 ? m_zoomRate * 1.1 : m_zoomRate / 1.1;
    m_pMovePanel->getSlider()->setValue(int(std::trunc(z * 100)));
    event->accept();
}

QRect ZTEditEmapWidget::overviewCorner() const
{
    const int FW = int(m_pPreview->frameWidth());
    const int FH = int(m_pPreview->frameHeight());
    return QRect(width() - FW, height() - FH, FW, FH);
}

// A press that reaches the view itself drops the selection and starts a pan.
// ProcessEmapObjectPress handles a press on an object.
void ZTEditEmapWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->localPos().toPoint();
    if (Widget_emap_Object* selected = m_pPreview->m_pSelected) {
        selected->clearMousePress();
        m_pPreview->m_pSelected = nullptr;
    }
    emit showEditEmapObjectButton(m_bEditMode, -1);
    if (overviewCorner().contains(pos)) {
        // -1 in both fields means that no pan has begun; mouseMoveEvent tests for it. Ignoring the
        // event passes it on to the parent.
        m_startX = m_startY = -1;
        event->ignore();
        return;
    }
    m_startX = pos.x();
    m_startY = pos.y();
    event->accept();
}

// Drags the selected object if there is one, otherwise pans the map.
void ZTEditEmapWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->localPos().toPoint();
    if (!m_pMap)
        return;
    if (Widget_emap_Object* w = m_pPreview->m_pSelected) {
        // The point must lie on the drawn picture, so an object cannot be dragged off the map; an
        // empty m_outRect would be a divisor of zero.
        if (!m_bEditMode || !w->isSelectedObject() || !m_outRect.contains(pos) || m_outRect.isEmpty())
            return;
        const QRectF R = m_pPreview->viewRect();
        w->move(pos.x() - 20, pos.y() - 20);
        ZTEmapObject* o = w->getEmapObject();
        // Only the record in memory changes during the drag. With m_outRect at 0 and 800 wide, and
        // R at 52.5 and 105 wide, the pointer at 400 gives 52.5 + 52.5 = 105.
        o->CoordinateX = std::trunc(pos.x() - m_outRect.x()) * R.width() / m_outRect.width() + R.x();
        o->CoordinateY = std::trunc(pos.y() - m_outRect.y()) * R.height() / m_outRect.height() + R.y();
        return;
    }
    if (overviewCorner().contains(pos) || (m_startX == -1 && m_startY == -1) || std::fabs(m_fitRate) < 1e-10)
        return;
    const double sw = pictureWidth() * m_zoomRate;
    const double sh = pictureHeight() * m_zoomRate;
    // The whole picture is visible, so there is nothing to pan.
    if (width() > sw && height() > sh)
        return;
    if (!rect().contains(pos))
        return;
    const QRectF R = m_pPreview->viewRect();
    // R moves against the pointer, so the picture follows the hand. In a view 800 wide with R 105
    // wide, 80 pixels to the left shift R by 10.5 to the right.
    m_pPreview->setInputParam(R.width(), R.height(), (m_startX - pos.x()) * R.width() / width(),
                              (m_startY - pos.y()) * R.height() / height());
    // The start follows the pointer, so each event adds only its own distance.
    m_startX = pos.x();
    m_startY = pos.y();
}

// Stores what restoreEmapInitStateFromDb reads back: the zoom, R and each object's record. Once a
// non-zero ZoomRate is stored, init takes the restoring branch the next time.
void ZTEditEmapWidget::saveStateToDB()
{
    if (!m_pMap)
        return;
    const QRectF R = m_pPreview->viewRect();
    m_pMap->ZoomRate = m_zoomRate;
    m_pMap->CoordinateX = R.x();
    m_pMap->CoordinateY = R.y();
    m_pMap->Width = R.width();
    m_pMap->Height = R.height();
    ZTEmapTable().modifyEmap(m_pMap);
    ZTEmapObjectTable table;
    for (Widget_emap_Object* w : m_pPreview->m_objects)
        table.modifyEmapObject(w->getEmapObject(), this);
}
