/*
 * Blocks its caller in nested event loops while a wait runs. run() starts the watchdog, may first
 * sit out the show delay in a loop of its own, then runs a WaitingDialog. m_pending marks the
 * first stage and m_dialog the second, so close() can end whichever is running, whether the owner,
 * the watchdog or the destructor calls it.
 */
#include "ztwaitbox.h"

#include "waitingdialog.h"
#include "zttimescale.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

// The user's input held back while the box waits to show, as its modal run
// would hold it; everything else (replies, timers, paints) goes on.
class InputHold : public QObject
{
public:
    InputHold() { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }

protected:
    // The filter sits on the application, so it sees input before the widget it is meant for.
    // Returning true drops the event: what is typed or clicked during the delay is not replayed
    // later.
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: return true;
        default: return false;
        }
    }
};

} // namespace

ZtWaitBox::ZtWaitBox(QObject* owner, int watchdogMs) : QObject(owner), m_timer(new QTimer(this)), m_watchdogMs(watchdogMs)
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Closing first leaves isOpen() false when timedOut() goes out, so a slot can open the box
        // again.
        close();
        emit timedOut();
    });
}

ZtWaitBox::~ZtWaitBox()
{
    close();
}

void ZtWaitBox::open(QWidget* parent)
{
    run(parent, nullptr);
}

void ZtWaitBox::openCentred(QWidget* parent, const QPoint& centre)
{
    run(parent, &centre);
}

void ZtWaitBox::run(QWidget* parent, const QPoint* centre)
{
    if (isOpen())
        return;
    // Started before the delay, so the delay counts in: with 1000 ms after scaling and a delay of
    // 300 ms, the box shows for about 700 ms at most.
    if (m_watchdogMs > 0)
        m_timer->start(int(ZtTimeScale::ms(m_watchdogMs)));
    if (m_showDelayMs > 0) {
        QPointer<QWidget> keep(parent);
        QPointer<ZtWaitBox> self(this);
        {
            QEventLoop loop;
            // Ends with this block, before the dialog runs; held any longer it would swallow the
            // dialog's own input.
            InputHold hold;
            m_pending = &loop;
            QTimer::singleShot(m_showDelayMs, &loop, [&loop] { loop.exit(1); });
            const int stillWaiting = loop.exec();
            // The box may be deleted inside the loop; from then on no member may be touched.
            if (!self)
                return;
            // The answer (close) and the delay's end may both come before
            // the loop returns, the delay's last: the answer wins.
            const bool answered = m_pending != &loop;
            m_pending = nullptr;
            if (answered || stillWaiting != 1)
                return;
        }
        if (parent && !keep)
            return;
    }
    auto* dialog = new WaitingDialog(parent, 1);
    m_dialog = dialog;
    if (centre)
        dialog->move(centre->x() - dialog->width() / 2, centre->y() - dialog->height() / 2);
    dialog->Start();
    if (centre)
        dialog->activateWindow();
    dialog->exec();
}

void ZtWaitBox::close()
{
    m_timer->stop();
    if (m_pending) {
        m_pending->exit(0);
        m_pending = nullptr;
    }
    WaitingDialog* dialog = m_dialog.data();
    m_dialog = nullptr;
    WaitingDialog::finish(dialog);
}
