/*
 * Keeps a list of frames, each pointing at one channel or none; a frame's index in m_frames is its
 * slot number, used when views are read in and out. Two kinds of drag are told apart by format: a
 * frame takes frame drags and asks for a swap by signal, and ignores tree drags, which then reach
 * the screen. Mouse presses pass the screen's event filter first, which selects the frame, then
 * the frame, and those it ignores go on to the screen for the menu. setLayout must run before
 * channels are placed, as the placing methods do nothing without frames.
 */
#include "ztviewscreen.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztlivestate.h"
#include "ztpopmenuwidget.h"
#include "zttreemodel.h"
#include "ztvideoscreenlayout.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

#include <cstring>

namespace {

const QString kTreeDrag = QStringLiteral("grouptree-drag");
const QString kFrameDrag = QStringLiteral("view-ch");
// Limits the frames openChannels adds: once 128 slots are taken, the remaining channels are left
// out.
constexpr int kMaxSlots = 128;

bool mayView(ztChannelData* channel)
{
    // Without a rights object no channel may be viewed.
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    return rights && rights->isPermissionChannelLiveview(channel);
}

// Only drags that a widget of this process started are read: the payloads
// name objects by address.
bool fromThisProcess(const QDropEvent* event)
{
    // Qt gives a null source for a drag that began in another application.
    return qobject_cast<QWidget*>(event->source()) != nullptr;
}

} // namespace

// --- ZTViewFrame ---------------------------------------------------------------------------

ZTViewFrame::ZTViewFrame(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ZTViewFrame"));
    setAcceptDrops(true);
    m_pLabel = new QLabel(this);
    m_pLabel->setAlignment(Qt::AlignCenter);
    m_pLabel->setText(LoadStringFromID(1134));
    // The label covers nearly the whole frame, so presses have to pass through to the frame below
    // it.
    m_pLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Readable on the screen's dark background.
    m_pLabel->setStyleSheet(QStringLiteral("color: rgb(230, 230, 230);"));
}

// The label's address, widened to 64 bits, is a token unique among living frames. It is only ever
// compared.
QByteArray ZTViewFrame::identity() const
{
    const quint64 address = quint64(quintptr(m_pLabel));
    return QByteArray(reinterpret_cast<const char*>(&address), sizeof address);
}

// The frame keeps the pointer and does not delete the channel; null empties the slot and brings
// back the text for an empty one.
void ZTViewFrame::setChannel(ztChannelData* channel)
{
    m_pChannel = channel;
    if (!channel) {
        m_pLabel->setText(LoadStringFromID(1134));
        return;
    }
    m_pLabel->clear();
    updateLabInfo(channel);
}

void ZTViewFrame::updateLabInfo(ztChannelData* channel)
{
    if (!channel)
        return;
    QString stream;
    // The numbers are those set by the main, sub and mobile menu entries; another value leaves the
    // stream part of the caption empty.
    switch (channel->m_streamType) {
    case 0: stream = LoadStringFromID(564); break;
    case 1: stream = LoadStringFromID(565); break;
    case 2: stream = LoadStringFromID(566); break;
    default: break;
    }
    // Both values go into one arg call, so a "%2" inside a channel name is not taken for a
    // placeholder.
    m_pLabel->setText(LoadStringFromID(563).arg(channel->itemName(), stream));
}

void ZTViewFrame::mousePressEvent(QMouseEvent* event)
{
    // The left button stays here to begin a drag. Other buttons go up to the screen, which opens
    // the menu for the frame its filter has just selected.
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->pos();
        event->accept();
    } else {
        event->ignore();
    }
}

void ZTViewFrame::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_pChannel)
        return;
    // Small movements remain a click: with a start distance of 10, moving 4 right and 5 down gives
    // 9 and starts nothing.
    if ((event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    auto* mime = new QMimeData;
    mime->setData(kFrameDrag, identity());
    // Qt deletes the drag object after the drag, and the drag owns its mime data, so neither is
    // deleted here.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setHotSpot(QPoint(20, 13));
    // The result is not needed, since the frame that receives the drop starts the swap.
    drag->exec(Qt::MoveAction);
}

void ZTViewFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(kFrameDrag)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        // Ignoring a tree drag lets Qt offer it to the parent, the screen.
        event->ignore();
    }
}

void ZTViewFrame::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(kFrameDrag)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    const QByteArray bytes = event->mimeData()->data(kFrameDrag);
    if (!fromThisProcess(event) || bytes == identity())
        return;
    // The bytes are compared with the frames of this screen, never followed.
    auto* screen = qobject_cast<ZTViewScreen*>(parentWidget());
    // A token from a frame of another screen matches nothing here, so frames are swapped within
    // one screen only.
    ZTViewFrame* source = screen ? screen->frameByIdentity(bytes) : nullptr;
    if (source)
        emit switchViewFrame(source, this);
}

void ZTViewFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Leaves the style sheet's border uncovered: a 100 by 80 frame gets a 97 by 77 label at (1,
    // 1).
    m_pLabel->setGeometry(rect().adjusted(1, 1, -2, -2));
}

// --- ZTViewScreen --------------------------------------------------------------------------

ZTViewScreen::ZTViewScreen(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ZTViewScreen"));
    setAcceptDrops(true);
    // Without this the palette's window colour set below would not be painted.
    setAutoFillBackground(true);
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    QPalette p = palette();
    p.setColor(QPalette::All, QPalette::Window, s && s->isVanticEdition() ? QColor(Qt::black) : QColor(18, 27, 35));
    setPalette(p);

    m_pMenu = new ztPopMenuWidget(this);
    m_pMenu->setObjectName(QStringLiteral("viewScreenMenu"));
    m_pActUnbind = m_pMenu->addAction(LoadStringFromID(558));
    m_pActUnbindAll = m_pMenu->addAction(LoadStringFromID(559));
    m_pMenu->addSeparator();
    m_pActMain = m_pMenu->addAction(LoadStringFromID(560));
    m_pActSub = m_pMenu->addAction(LoadStringFromID(561));
    m_pActMobile = m_pMenu->addAction(LoadStringFromID(562));
    connect(m_pActUnbind, &QAction::triggered, this, &ZTViewScreen::OnUnbindClick);
    connect(m_pActUnbindAll, &QAction::triggered, this, &ZTViewScreen::OnUnbindAllClick);
    connect(m_pActMain, &QAction::triggered, this, &ZTViewScreen::OnMainStreamClick);
    connect(m_pActSub, &QAction::triggered, this, &ZTViewScreen::OnSubStreamClick);
    connect(m_pActMobile, &QAction::triggered, this, &ZTViewScreen::OnMobileStreamClick);
}

// Appending fixes the new frame's slot number. The frame stays hidden until setLayout places it,
// and the event filter is what makes a press select it.
ZTViewFrame* ZTViewScreen::makeFrame()
{
    auto* frame = new ZTViewFrame(this);
    frame->hide();
    connect(frame, &ZTViewFrame::switchViewFrame, this, &ZTViewScreen::doSwitchViewFrame);
    frame->installEventFilter(this);
    m_frames.append(frame);
    return frame;
}

void ZTViewScreen::setLayout(ZTVideoScreenLayout& layout)
{
    // Kept by address and read again in getChInfos, so the layout object has to outlive its use
    // here.
    m_pLayout = &layout;
    for (ZTViewFrame* f : m_frames)
        f->hide();
    // Qt does not replace a layout that is already installed, so the old grid goes first. Deleting
    // it leaves the frames alive, as they belong to the screen.
    delete m_pGrid;
    m_pGrid = new QGridLayout;
    m_pGrid->setContentsMargins(1, 1, 1, 1);
    m_pGrid->setHorizontalSpacing(0);
    m_pGrid->setVerticalSpacing(0);
    quint8 rows = 0, columns = 0;
    layout.dimension(rows, columns);
    int k = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            int rowSpan = 0, columnSpan = 0;
            if (layout.isCustom()) {
                // A value of 0 marks a cell where no window starts.
                if (layout.getScreenValue(r, c) == 0)
                    continue;
                rowSpan = layout.getScreenRowSize(r, c);
                columnSpan = layout.getScreencolumnSize(r, c);
            } else {
                // One number serves as both spans. In a 3 by 3 grid with 2 at the top left, 0 in
                // the three cells that covers and 1 elsewhere, six frames are placed.
                rowSpan = columnSpan = layout.cellSize(quint8(r), quint8(c));
                if (rowSpan == 0)
                    continue;
            }
            // Frames are reused in slot order, so a channel keeps its slot across layouts, and a
            // frame is made only when the list runs out.
            ZTViewFrame* frame = k < m_frames.size() ? m_frames.at(k) : makeFrame();
            m_pGrid->addWidget(frame, r, c, qMax(1, rowSpan), qMax(1, columnSpan));
            ++k;
        }
    }
    QFrame::setLayout(m_pGrid);
    for (int i = 0; i < k; ++i)
        m_frames.at(i)->show();
}

// The map's values are slot numbers; those outside the present frames are skipped. Slots not named
// keep what they hold.
void ZTViewScreen::setChInofs(const QMap<ztChannelData*, long long>& channels)
{
    for (auto it = channels.cbegin(); it != channels.cend(); ++it)
        if (it.value() >= 0 && it.value() < m_frames.size())
            m_frames.at(int(it.value()))->setChannel(it.key());
}

void ZTViewScreen::getChInfos(QMap<long long, ViewChInfo>& channels) const
{
    // Only slots of the current layout are reported: with 4 windows, a channel in hidden slot 5 is
    // left out. With no layout nothing is added.
    const int n = m_pLayout ? m_pLayout->count() : 0;
    for (int i = 0; i < n && i < m_frames.size(); ++i)
        if (ztChannelData* ch = m_frames.at(i)->channel())
            channels[i] = ViewChInfo{quint64(ch->m_id), quint64(ch->m_streamType)};
}

ZTViewFrame* ZTViewScreen::frameByIdentity(const QByteArray& bytes) const
{
    for (ZTViewFrame* f : m_frames)
        if (f->identity() == bytes)
            return f;
    return nullptr;
}

void ZTViewScreen::setSelectedFrame(ZTViewFrame* frame)
{
    if (frame == m_pSelected)
        return;
    // Gives the old frame its plain border back before the new one is highlighted; null just
    // clears the selection.
    if (m_pSelected)
        m_pSelected->setStyleSheet(frame ? QStringLiteral(".ZTViewFrame { border: 1px solid rgb(0, 0, 0); }")
                                         : QStringLiteral("ZTViewFrame { border: 1px solid rgb(0, 0, 0);}"));
    m_pSelected = frame;
    if (frame)
        frame->setStyleSheet(QStringLiteral(".ZTViewFrame { border:1px solid rgb(255,210,55); }"));
}

// With a selected frame the channel goes there. Otherwise it takes the first empty frame, or
// replaces the last one's channel when all are full, and that frame becomes selected.
void ZTViewScreen::openChannel(ztChannelData* channel)
{
    if (m_frames.isEmpty() || !channel)
        return;
    if (!mayView(channel)) {
        Msg().error(LoadStringFromID(183));
        return;
    }
    if (m_pSelected) {
        // The channel is moved, not doubled: its former slot is emptied first. That may be the
        // selected frame itself, which is filled again right after.
        for (ZTViewFrame* f : m_frames)
            if (f->channel() == channel) {
                f->setChannel(nullptr);
                break;
            }
        m_pSelected->setChannel(channel);
        return;
    }
    ZTViewFrame* target = m_frames.last();
    for (ZTViewFrame* f : m_frames)
        if (!f->channel()) {
            target = f;
            break;
        }
    target->setChannel(channel);
    setSelectedFrame(target);
}

void ZTViewScreen::openGroupRequest(ztItemData* group)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !group)
        return;
    QList<ztChannelData*> allowed, denied;
    // Channels the user may not view are set aside; one is reported by name, several by a common
    // message, and the others still open.
    for (ztChannelData* c : tree->getAllChannel(group))
        (mayView(c) ? allowed : denied) << c;
    if (denied.size() == 1)
        Msg().error(LoadStringFromID(282) + denied.first()->itemName() + QLatin1Char(' ') + LoadStringFromID(183));
    else if (denied.size() > 1)
        Msg().error(LoadStringFromID(254) + LoadStringFromID(183));
    openChannels(allowed, -1, true);
}

// Fills empty slots in order and skips channels already placed. Slots A, empty, B, empty with the
// list A, C, D, E give C in slot 1, D in slot 3 and E in a new slot 4, so 5 windows are requested.
void ZTViewScreen::openChannels(const QList<ztChannelData*>& channels, int layoutIndex, bool askLayout)
{
    if (channels.isEmpty() || m_frames.isEmpty())
        return;
    int cursor = 0;
    for (ztChannelData* c : channels) {
        bool placed = false;
        for (ZTViewFrame* f : m_frames)
            if (f->channel() == c) {
                placed = true;
                break;
            }
        if (placed)
            continue;
        // The cursor only moves forward, since every slot behind it is already taken.
        while (cursor < m_frames.size() && m_frames.at(cursor)->channel())
            ++cursor;
        if (cursor >= m_frames.size()) {
            if (cursor >= kMaxSlots)
                break;
            makeFrame();
        }
        m_frames.at(cursor)->setChannel(c);
    }
    int windows = 0;
    for (ZTViewFrame* f : m_frames)
        windows += f->channel() != nullptr;
    // A known layout index replaces the count of filled frames by that layout's own count; an
    // unknown index keeps the count.
    if (layoutIndex >= 0)
        if (ZTVideoScreenLayout* l = ZTVideoScreenLayoutManager::instance()->getLayout(layoutIndex))
            windows = l->count();
    // The screen only asks; the receiver of the signal has to choose a layout and call setLayout,
    // which shows the added frames.
    if (askLayout)
        emit ChangeScreenLayoutRequest(windows);
}

void ZTViewScreen::prepareMenu()
{
    ztChannelData* ch = m_pSelected ? m_pSelected->channel() : nullptr;
    // The entry of the stream already in use is disabled, and with no channel selected all three
    // are.
    m_pActMain->setEnabled(ch && ch->m_streamType != 0);
    m_pActSub->setEnabled(ch && ch->m_streamType != 1);
    m_pActMobile->setEnabled(ch && (ch->m_streamType == 0 || ch->m_streamType == 1));
    m_pActUnbind->setEnabled(true);
    m_pActUnbindAll->setEnabled(true);
}

bool ZTViewScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Any button selects. The event is then passed on, so the frame still gets its own press
    // handler.
    if (event->type() == QEvent::MouseButtonPress)
        if (auto* frame = qobject_cast<ZTViewFrame*>(watched))
            if (m_frames.contains(frame))
                setSelectedFrame(frame);
    return QFrame::eventFilter(watched, event);
}

void ZTViewScreen::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        prepareMenu();
        m_pMenu->popup(event->globalPos());
    }
    event->ignore();
}

void ZTViewScreen::OnUnbindClick()
{
    if (m_pSelected && m_pSelected->channel())
        m_pSelected->setChannel(nullptr);
}

void ZTViewScreen::OnUnbindAllClick()
{
    // Includes frames hidden by a smaller layout, so their channels do not return with a larger
    // one.
    for (ZTViewFrame* f : m_frames)
        f->setChannel(nullptr);
}

void ZTViewScreen::setStream(int kind)
{
    if (!m_pSelected || !m_pSelected->channel())
        return;
    // The kind is written into the channel object itself, so everything using that object sees it,
    // not just this frame.
    m_pSelected->channel()->m_streamType = kind;
    m_pSelected->updateLabInfo(m_pSelected->channel());
}

void ZTViewScreen::OnMainStreamClick()
{
    setStream(0);
}

void ZTViewScreen::OnSubStreamClick()
{
    setStream(1);
}

void ZTViewScreen::OnMobileStreamClick()
{
    setStream(2);
}

void ZTViewScreen::doSwitchViewFrame(ZTViewFrame* source, ZTViewFrame* target)
{
    // Also covers a frame swapped with itself and two empty frames.
    if (!source || !target || source->channel() == target->channel())
        return;
    ztChannelData* moved = source->channel();
    // An empty target leaves the source empty, so the swap then acts as a move.
    source->setChannel(target->channel());
    target->setChannel(moved);
}

namespace {

// Serves both enter and move events, as Qt's enter event derives from the move event.
void acceptTreeDrag(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(kTreeDrag)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace

void ZTViewScreen::dragEnterEvent(QDragEnterEvent* event)
{
    acceptTreeDrag(event);
}

void ZTViewScreen::dragMoveEvent(QDragMoveEvent* event)
{
    acceptTreeDrag(event);
}

void ZTViewScreen::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(kTreeDrag)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (!fromThisProcess(event))
        return;
    // Only the group tree's own model and one of its live nodes count.
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    // The hook may be unset; the index is then invalid and the drop has no effect.
    const QModelIndex index = ZTLiveState::treeDragIndex ? ZTLiveState::treeDragIndex(event->mimeData(), kTreeDrag)
                                                           : QModelIndex();
    ztItemData* node = tree && index.isValid() ? tree->objectPointFromIndex(index) : nullptr;
    if (!node)
        return;
    // The type number decides the cast: 3 is a channel, 2 a group, and other nodes are not placed.
    switch (tree->objectTypeFromIndex(index)) {
    case 3: {
        auto* channel = static_cast<ztChannelData*>(node);
        if (!channel->getDevice())
            return;
        // Frames are children of the screen, so their geometry and the drop position share
        // coordinates. Hidden frames are skipped because they keep an old geometry. If none is
        // hit, the present selection stands.
        for (ZTViewFrame* f : m_frames)
            if (f->isVisible() && f->geometry().contains(event->pos())) {
                setSelectedFrame(f);
                break;
            }
        openChannel(channel);
        break;
    }
    case 2:
        openGroupRequest(node);
        // Clears the selection, so the next single channel goes to an empty slot instead of
        // replacing one.
        setSelectedFrame(nullptr);
        break;
    default:
        break;
    }
}
