/*
 * Builds the frame of a playback window and carries the logic its subclasses share. buildTitleBar
 * has to run once before setWndIndex or fillStreamParams, since it creates the labels and the
 * video widget they use. A speed change goes through a callback: the ladder functions pick the
 * step, the caller's `apply` sends it, and its result decides how the ladder moves. A window drag
 * starts in startWindowDrag and ends in dropWindow, which looks the carried address up among live
 * windows before it calls windowDropped. A tree drop passes through treeNode, whose address
 * liveChannel or liveGroup then resolves.
 */
#include "widget_playback_window.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "widget_video.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztgroupdata.h"
#include "ztlocalmanualrecordfileinfotable.h"
#include "ztlocalrecordfileinfo.h"
#include "zttreemodel.h"
#include "zttreeview.h"

#include <QDataStream>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
// hasFormat compares these as exact strings, so the side that starts a drag and the side that
// takes the drop must spell them alike.
const char kWindowDragFormat[] = "plaback-video-drag";
const char kTreeDragFormat[] = "DragedIndex";
} // namespace

Widget_Playback_Window::Widget_Playback_Window(QWidget* parent, const char* objectName) : QFrame(parent)
{
    setObjectName(QLatin1String(objectName));
}

// Call it once only: a widget accepts a single top-level layout, and a second call would leave the
// member pointers on new widgets outside it.
void Widget_Playback_Window::buildTitleBar(const TitleLook& look)
{
    auto* v = new QVBoxLayout(this);
    v->setObjectName(QStringLiteral("verticalLayout"));
    v->setSpacing(0);
    v->setContentsMargins(look.margin, look.margin, look.margin, look.margin);
    m_pTitleBar = new QWidget(this);
    m_pTitleBar->setObjectName(QStringLiteral("titlebar"));
    m_pTitleBar->setFixedHeight(20);
    auto* bar = new QHBoxLayout(m_pTitleBar);
    m_pWindowLabel = new QLabel(QStringLiteral("Window01"), m_pTitleBar);
    m_pWindowLabel->setObjectName(QStringLiteral("window"));
    // Empty while idle; the play time once frames come.
    m_pTimeLabel = new QLabel(m_pTitleBar);
    m_pTimeLabel->setObjectName(QStringLiteral("datetime"));
    m_pSpeedLabel = new QLabel(m_pTitleBar);
    // Both labels take the same style.
    m_pSpeedLabel->setObjectName(QStringLiteral("datetime"));
    bar->addWidget(m_pWindowLabel);
    if (look.timeCentred) {
        bar->setObjectName(QStringLiteral("horizontalLayout"));
        bar->setSpacing(2);
        bar->setContentsMargins(1, 1, 1, 1);
        bar->addSpacerItem(new QSpacerItem(137, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
        bar->addWidget(m_pTimeLabel);
        bar->addSpacerItem(new QSpacerItem(135, 15, QSizePolicy::Expanding, QSizePolicy::Minimum));
        bar->addWidget(m_pSpeedLabel);
    } else {
        bar->setObjectName(QStringLiteral("horizontalLayout_2"));
        bar->setContentsMargins(0, 0, 0, 0);
        bar->addSpacerItem(new QSpacerItem(233, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto* right = new QHBoxLayout;
        right->setObjectName(QStringLiteral("horizontalLayout"));
        right->setContentsMargins(0, 0, 3, 0);
        right->addWidget(m_pTimeLabel);
        right->addSpacerItem(new QSpacerItem(13, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        right->addWidget(m_pSpeedLabel);
        bar->addLayout(right);
    }
    v->addWidget(m_pTitleBar);
    m_pVideo = new Widget_Video(this);
    m_pVideo->setObjectName(QStringLiteral("video"));
    // Mouse, key and drop events of the video arrive at this window's eventFilter before the video
    // handles them.
    m_pVideo->installEventFilter(this);
    // The stretch of 1 gives the video the height left over by the title bar, which stays at 20
    // pixels.
    v->addWidget(m_pVideo, 1);
}

// The index counts from 0 and the title from 1, so index 0 is shown as number 1.
void Widget_Playback_Window::setWndIndex(int index)
{
    m_nWndIndex = index;
    m_pWindowLabel->setText(QStringLiteral("%1 %2").arg(LoadStringFromID(313)).arg(index + 1));
}

void Widget_Playback_Window::selected(bool on)
{
    // The selector names this object, because a plain QFrame rule would also draw the border
    // around child labels, which are QFrames too. Both states keep a 1 pixel border, so selecting
    // changes only the colour and the content does not shift.
    setStyleSheet(QStringLiteral("QFrame#%1{border:1px solid %2;}")
                      .arg(objectName(), on ? QStringLiteral("rgb(255,153,0)") : QStringLiteral("rgb(0,0,0)")));
}

// --- the speed ladder

QString Widget_Playback_Window::stepLabel(int step)
{
    static const char* const labels[] = {">>1/16", ">>1/8", ">>1/4", ">>1/2", "", ">>2x", ">>4x", ">>8x", ">>16x"};
    return step >= 1 && step <= 9 ? QString::fromLatin1(labels[step - 1]) : QString();
}

QString Widget_Playback_Window::stepOperation(int step)
{
    // Must stay in the same order as the labels above: step 7 shows ">>4x" and sends "4 times
    // faster".
    static const char* const ops[] = {"16 times slower", "8 times slower", "4 times slower", "2 times slower", "normal",
                                      "2 times faster",  "4 times faster", "8 times faster", "16 times faster"};
    return step >= 1 && step <= 9 ? QString::fromLatin1(ops[step - 1]) : QString();
}

// Moves `step` first and calls `apply` afterwards, so a callback that reads the caller's variable
// sees the new value. The ends wrap to the step beside normal: faster from 9 gives 6, slower from
// 1 gives 4. Otherwise it moves by one, so faster from 4 gives 5.
int Widget_Playback_Window::stepSpeed(bool faster, int& step, bool& single, bool& restart,
                                      const std::function<int()>& apply)
{
    int previous = step;
    // After a single frame the ladder counts from normal. `previous` changes too, so a refused
    // step falls back to 5 and not to the speed used before the single frame.
    if (single) {
        single = false;
        step = previous = 5;
    }
    // Takes precedence over the step count: whatever `step` held, the result is 6 or 4.
    if (restart) {
        step = faster ? 6 : 4;
        restart = false;
    } else if (faster) {
        step = previous > 8 ? 6 : previous + 1;
    } else {
        step = previous < 2 ? 4 : previous - 1;
    }
    const int r = apply();
    // Only a negative result counts as a refusal. `single` and `restart` stay cleared even then.
    if (r < 0)
        step = previous;
    return r;
}

// Here `next` is the step still to be sent, so it advances after `apply`, unlike in stepSpeed. On
// a restart with faster, 6 is sent and 7 is left for the next call; later, once 9 has been
// accepted, `next` wraps to 6.
void Widget_Playback_Window::stepSyncSpeed(bool faster, int& next, bool& restart, const std::function<int()>& apply)
{
    if (restart) {
        next = faster ? 6 : 4;
        apply();
        next = faster ? 7 : 3;
        restart = false;
    } else if (apply() >= 0) {
        next = faster ? (next > 8 ? 6 : next + 1) : (next < 2 ? 4 : next - 1);
    }
}

void Widget_Playback_Window::fillStreamParams(_Stream_Params_& params, const char* json, void (*draw)(void*, void*))
{
    params.receiver = this;
    params.user = this;
    params.json = json;
    // Asking for winId makes Qt create a native window for the video widget if it has none yet.
    params.view = reinterpret_cast<void*>(m_pVideo->winId());
    params.draw_callback = draw;
}

void Widget_Playback_Window::followFrameKind(const QString& status, bool hosted)
{
    // While not hosted the last kind is left as it was, so a stream that turned fisheye in the
    // meantime is still reported at the first status after hosting begins.
    if (!hosted || status == m_lastFrameKind)
        return;
    // Fires on the change from normal to fisheye only. The last kind starts as "normal frame", so
    // a stream that is fisheye from its first status is reported too.
    if (status == QLatin1String("fisheye frame") && m_lastFrameKind == QLatin1String("normal frame"))
        emit fisheyeModeFrameChanged();
    m_lastFrameKind = status;
}

// --- drag and drop

QString Widget_Playback_Window::windowDragFormat()
{
    return QLatin1String(kWindowDragFormat);
}

QByteArray Widget_Playback_Window::windowDragData(const Widget_Playback_Window* window)
{
    QByteArray id;
    QDataStream s(&id, QIODevice::WriteOnly);
    // Widened to 64 bits so that writer and reader agree on the size whatever the pointer width.
    // The address means something only inside this process.
    s << quint64(reinterpret_cast<quintptr>(window));
    return id;
}

void Widget_Playback_Window::startWindowDrag()
{
    auto* data = new QMimeData;
    data->setData(windowDragFormat(), windowDragData(this));
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data, so it is not deleted here.
    drag->setMimeData(data);
    QPixmap picture(ResFun::GetPngResUrlByName(QStringLiteral("preview/ChannelTree"), true));
    if (!picture.isNull())
        drag->setPixmap(picture.scaledToHeight(30));
    drag->setHotSpot(QPoint(20, 13));
    // Returns only when the drag has ended, by a drop or a cancel.
    drag->exec(Qt::MoveAction);
}

bool Widget_Playback_Window::isPlaybackDrag(const QMimeData* data)
{
    return data->hasFormat(QLatin1String(kWindowDragFormat)) || data->hasFormat(QLatin1String(kTreeDragFormat));
}

bool Widget_Playback_Window::isTreeDrag(const QMimeData* data)
{
    return data->hasFormat(QLatin1String(kTreeDragFormat));
}

// A true result means the drop carried the window format, even if nothing was swapped, so the
// caller need not try it as a tree drop. The event is accepted only for a drop on itself or a real
// swap.
bool Widget_Playback_Window::dropWindow(QDropEvent* event)
{
    const QMimeData* m = event->mimeData();
    if (!m->hasFormat(QLatin1String(kWindowDragFormat)))
        return false;
    // The data is only trusted when the drag began in a window of this page.
    if (!qobject_cast<Widget_Playback_Window*>(event->source()))
        return true;
    QDataStream s(m->data(QLatin1String(kWindowDragFormat)));
    quint64 address = 0;
    s >> address;
    // Dropped back on the window it came from: accepted, but there is nothing to swap.
    if (address == quint64(reinterpret_cast<quintptr>(this))) {
        event->acceptProposedAction();
        return true;
    }
    // The address is only a key for the lookup. The window found must also be the drag's source,
    // so a payload that names another live window is ignored.
    Widget_Playback_Window* dragged = liveWindowOf(quintptr(address));
    if (!dragged || dragged != event->source())
        return true;
    event->acceptProposedAction();
    windowDropped(dragged);
    return true;
}

// On false, `kind` and `node` keep the caller's values. On a payload that is too short QDataStream
// yields 0, which liveChannel and liveGroup turn into null.
bool Widget_Playback_Window::treeNode(const QDropEvent* event, qint32& kind, qint64& node)
{
    if (!isTreeDrag(event->mimeData()) || !qobject_cast<ZtTreeView*>(event->source()))
        return false;
    QDataStream s(event->mimeData()->data(QLatin1String(kTreeDragFormat)));
    // The read order and widths are part of the format: a 32-bit kind, then a 64-bit address.
    s >> kind >> node;
    return true;
}

ztChannelData* Widget_Playback_Window::liveChannel(qint64 address)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !address)
        return nullptr;
    // Compares addresses as numbers and returns the registry's own pointer, so the incoming value
    // is never dereferenced. The cost is one pass over the channels.
    for (ztChannelData* c : tree->channels())
        if (qint64(reinterpret_cast<quintptr>(c)) == address)
            return c;
    return nullptr;
}

ztGroupData* Widget_Playback_Window::liveGroup(qint64 address)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !address)
        return nullptr;
    for (ztGroupData* g : tree->groups())
        if (qint64(reinterpret_cast<quintptr>(g)) == address)
            return g;
    return nullptr;
}

void Widget_Playback_Window::moveChannelMark(ztChannelData* from, ztChannelData* to, int role)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree)
        return;
    // Clears the old channel before marking the new one, so if both are the same channel it ends
    // up marked with 2. Either may be null, to set or clear a mark alone.
    for (auto mark : {std::make_pair(from, 0), std::make_pair(to, 2)}) {
        if (!mark.first)
            continue;
        const QModelIndex i = tree->indexFromObject(mark.first);
        // A channel that the tree does not show at present has no valid index and is skipped.
        if (i.isValid())
            tree->setData(i, mark.second, role);
    }
}

// Null without a table or a channel, checked before the row is allocated. The same row is given to
// the table and returned, so the caller can go on working with the entry that is in the list.
ZTLocalRecordFileInfo* Widget_Playback_Window::addPendingClip(ZTLocalManualRecordFileInfoTable* manual,
                                                             ztChannelData* channel, const QString& file,
                                                             const QDateTime& start)
{
    if (!manual || !channel)
        return nullptr;
    auto* row = new ZTLocalRecordFileInfo;
    DeviceIteminfo* d = channel->getDevice();
    // Without a device the channel's own device id is used, and the factory below becomes 0.
    row->GroupDevId = d ? quint64(d->m_ID) : channel->m_deviceId;
    row->ChannelId = channel->m_id;
    row->filePath = file;
    row->StartTime = start;
    row->Factory = d ? int(d->m_FactoryType) : 0;
    manual->AddLocalManualRecordToList(row);
    return row;
}
