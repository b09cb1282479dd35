/*
 * Shows a small translucent box with a running animation while work goes on elsewhere. runCentred
 * blocks its caller in a nested event loop, and finish, called from within that loop, ends it; the
 * caller's slot pointer links the two and is non-null while a box is up. Ending goes through
 * done(), which waits for a box not yet on screen to appear, at most one second.
 */
#include "waitingdialog.h"

#include "resfun.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

WaitingDialog::WaitingDialog(QWidget* parent, int mode) : QDialog(parent)
{
    setObjectName(QStringLiteral("WaitingDialog"));
    resize(130, 89);
    setMaximumSize(130, 95);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* box = new QVBoxLayout(this);
    box->setSpacing(0);
    box->setContentsMargins(4, 4, 4, 4);

    auto* row3 = new QHBoxLayout();
    row3->setObjectName(QStringLiteral("horizontalLayout_3"));
    row3->addStretch();
    m_pCloseBtn = new QToolButton(this);
    m_pCloseBtn->setObjectName(QStringLiteral("closeBtn"));
    row3->addWidget(m_pCloseBtn);
    box->addLayout(row3);

    auto* row1 = new QHBoxLayout();
    row1->setObjectName(QStringLiteral("horizontalLayout"));
    row1->setContentsMargins(-1, 0, -1, 0);
    row1->addStretch();
    m_pImage = new QLabel(this);
    m_pImage->setObjectName(QStringLiteral("image"));
    m_pImage->setAlignment(Qt::AlignCenter);
    row1->addWidget(m_pImage);
    row1->addStretch();
    box->addLayout(row1);

    auto* row2 = new QHBoxLayout();
    row2->setObjectName(QStringLiteral("horizontalLayout_2"));
    row2->setSpacing(0);
    row2->setContentsMargins(0, 0, -1, -1);
    row2->addStretch();
    m_pLabel = new QLabel(this);
    m_pLabel->setObjectName(QStringLiteral("label"));
    m_pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pLabel->setStyleSheet(
        QStringLiteral("color: rgb(228, 228, 228);font: 75 11pt \"\u5fae\u8f6f\u96c5\u9ed1 Light\";"));
    row2->addWidget(m_pLabel);
    row2->addStretch();
    box->addLayout(row2);

    connect(m_pCloseBtn, &QToolButton::clicked, this, &WaitingDialog::on_closeBtn_clicked);

    // A box that is closed deletes itself, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Mode 1 offers no close button, so canselProcessReq cannot come from a click.
    if (mode == 1)
        m_pCloseBtn->hide();

    m_pMovie = new QMovie(ResFun::GetGifResUrlByName(QStringLiteral("common/CustomDialog/loading"), true), QByteArray(),
                          this);
    m_pImage->setMovie(m_pMovie);

    QPainterPath path;
    // The radii are percentages of half the sides: 4 percent of 65 is 2.6 pixels across, and of
    // 44.5 about 1.8 down. The mask covers 130 x 89, so anything below row 89 is cut off.
    path.addRoundedRect(QRectF(0, 0, 130, 89), 4, 4, Qt::RelativeSize);
    setMask(QRegion(path.toFillPolygon().toPolygon()));

    m_pMovie->start();
    m_bStopped = false;
}

WaitingDialog::~WaitingDialog() = default;

void WaitingDialog::Start()
{
    m_pMovie->start();
    m_bStopped = false;
}

void WaitingDialog::Stop()
{
    if (m_bStopped)
        return;
    m_pMovie->stop();
    m_bStopped = true;
}

void WaitingDialog::runCentred(WaitingDialog*& slot, QWidget* parent, int x, int y)
{
    // One box per slot: a second call returns at once, without waiting for the first box.
    if (slot)
        return;
    slot = new WaitingDialog(parent, 1);
    // For the centre 960, 540 and a box of 130 x 89 this gives 895, 496.
    slot->move(x - slot->width() / 2, y - slot->height() / 2);
    slot->Start();
    slot->activateWindow();
    // The slot is filled before this blocks, so that finish can find the box. The box may be gone
    // on return, so nothing touches it after this.
    slot->exec();
}

void WaitingDialog::finish(WaitingDialog*& slot)
{
    if (!slot)
        return;
    WaitingDialog* d = slot;
    // Emptied before the box ends, so a new runCentred can already start with the same slot.
    slot = nullptr;
    // Detached, so that destroying the parent no longer deletes the box as well.
    d->setParent(nullptr);
    d->Stop();
    d->done(QDialog::Accepted);
    d->deleteLater();
}

void WaitingDialog::on_closeBtn_clicked()
{
    // Sent first, while the box is still open and running.
    emit canselProcessReq();
    Stop();
    close();
}

void WaitingDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The native window exists only once the box is shown; its expose events are what eventFilter
    // waits for.
    if (QWindow* w = windowHandle())
        w->installEventFilter(this);
}

bool WaitingDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_bDonePending && event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        m_bDonePending = false;
        // After the expose handling the map brought: the keyboard request
        // has reached the mapped window by then.
        QTimer::singleShot(0, this, [this] { QDialog::done(m_pendingResult); });
    }
    return QDialog::eventFilter(watched, event);
}

void WaitingDialog::done(int result)
{
    QWindow* w = windowHandle();
    // Shown but not yet on screen: ending now would take the window away before the keyboard
    // request from runCentred reached it. The result is kept for the expose event or the timer,
    // whichever comes first.
    if (isVisible() && w && !w->isExposed()) {
        m_bDonePending = true;
        m_pendingResult = result;
        // A box never put on screen (no expose comes) still ends.
        QTimer::singleShot(1000, this, [this] {
            // The flag lets just one of them act; a timer that finds it cleared does nothing.
            if (m_bDonePending) {
                m_bDonePending = false;
                QDialog::done(m_pendingResult);
            }
        });
        return;
    }
    m_bDonePending = false;
    QDialog::done(result);
}

void WaitingDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // An alpha of 204 out of 255 makes the fill 80 percent opaque; the translucent background
    // attribute lets the rest show through.
    p.fillRect(rect(), QColor(85, 85, 85, 204));
}
