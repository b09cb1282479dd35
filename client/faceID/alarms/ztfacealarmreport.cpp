/*
 * Lays out the fixed-width strip that holds the live alarm list under a pin button, and keeps its
 * pinned state. Each change of that state goes through setPinned(), which swaps the icon and tells
 * the host by Adjustlayout(). The strip also filters its own events, so that the pointer leaving
 * it starts a one-shot timer that ends in HideFaceReport().
 */
#include "ztfacealarmreport.h"

#include "previewfacelist.h"
#include "resfun.h"
#include "zttimescale.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

ZTFaceAlarmReport::ZTFaceAlarmReport(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZTFaceAlarmReport"));
    setWindowTitle(QStringLiteral("Form"));
    resize(266, 190);
    setMinimumWidth(266);
    setMaximumWidth(266);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setObjectName(QStringLiteral("horizontalLayout"));
    header->setSpacing(0);
    m_pbtnFix = new QToolButton(this);
    m_pbtnFix->setObjectName(QStringLiteral("m_pbtnFix"));
    m_pbtnFix->setFixedSize(24, 24);
    header->addWidget(m_pbtnFix);
    header->addItem(new QSpacerItem(68, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(header);
    m_pList = new PreViewFaceList(this);
    m_pList->setObjectName(QStringLiteral("listWidget"));
    m_pList->setFixedWidth(262);
    m_pList->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(m_pList);
    grid->addLayout(column, 0, 0);

    // Without this a plain child widget does not paint its palette's window colour, and the colour
    // set below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, QColor(213, 230, 239));
    setPalette(pal);
    setMouseTracking(true);
    // The strip watches itself: eventFilter() sees its enter and leave events before its own
    // handlers do.
    installEventFilter(this);

    m_hideTimer = new QTimer(this);
    m_hideTimer->setObjectName(QStringLiteral("hideTimer"));
    m_hideTimer->setSingleShot(true);
    m_pbtnFix->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Alarm/AutoHideDisable"), true)));
    connect(m_hideTimer, &QTimer::timeout, this, &ZTFaceAlarmReport::HideFaceReport);
    connect(m_pbtnFix, &QToolButton::clicked, this, &ZTFaceAlarmReport::SetSolidOrDynamic);
    // The host pins the strip each time it shows it.
    m_pbtnFix->hide();
}

ZTFaceAlarmReport::~ZTFaceAlarmReport() = default;

// Emits even when the state stays the same, so pinning an already pinned strip still makes the
// host lay out again.
void ZTFaceAlarmReport::setPinned(int pinned)
{
    m_nSolid = pinned;
    m_pbtnFix->setIcon(QIcon(ResFun::GetPngResUrlByName(
        pinned ? QStringLiteral("Alarm/AutoHide") : QStringLiteral("Alarm/AutoHideDisable"), true)));
    emit Adjustlayout(pinned);
}

void ZTFaceAlarmReport::setSolideWidget()
{
    setPinned(1);
}

// Only 1 counts as pinned here; any other value turns into 1.
void ZTFaceAlarmReport::SetSolidOrDynamic()
{
    setPinned(m_nSolid == 1 ? 0 : 1);
}

// Coming back before the time is up cancels the hiding, and leaving again starts the full wait
// anew. Returning false lets every event go on to its normal handling.
bool ZTFaceAlarmReport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        if (event->type() == QEvent::Enter)
            m_hideTimer->stop();
        else if (event->type() == QEvent::Leave)
            m_hideTimer->start(int(ZtTimeScale::ms(kHideMs)));
    }
    return false;
}
