/*
 * Draws the bar on top of a dialog and turns its buttons and mouse drags into signals; it never
 * resizes or moves the dialog itself. The two size actions and the maximise state depend on each
 * other: choosing a size leaves the maximised state, and maximising clears the ticks but remembers
 * which one to bring back. The title lies outside the layout, so it is placed again whenever the
 * text, the bar's size or the set of visible buttons changes.
 */
#include "dialog_titlebar.h"

#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztpopmenuwidget.h"
#include "ztstylesheet.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>

Dialog_TitleBar::Dialog_TitleBar(int styleIndex, QWidget* parent) : QFrame(parent), m_styleIndex(styleIndex)
{
    // Dialog_Base adds this height to the content's, and reads it before the bar is ever shown.
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_pLabIcon = new QLabel(this);
    m_pLabTitle = new QLabel(this);
    // Left out of the layout below on purpose; placeTitle() gives it its geometry.
    m_pLabTitle->setAlignment(Qt::AlignCenter);
    m_pBtnMore = new QToolButton(this);
    m_pBtnMax = new SSToolButton(this, false);
    m_pBtnClose = new QToolButton(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 5, 0);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(m_pLabIcon);
    layout->addStretch();
    layout->addWidget(m_pBtnMore);
    layout->addWidget(m_pBtnMax);
    layout->addSpacing(1);
    layout->addWidget(m_pBtnClose);
    m_pBtnMore->hide();
    m_pBtnMax->hide();

    setObjectName(QStringLiteral("dialog_titlebar"));
    m_pBtnClose->setObjectName(QStringLiteral("toolbutton"));

    m_pBtnClose->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("common/CustomDialog/dialog-closebutton"), true)));
    if (m_styleIndex == 0)
        m_pLabIcon->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("common/CustomDialog/info"), true)));
    else if (m_styleIndex == 1)
        m_pLabIcon->setPixmap(
            QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("common/CustomDialog/urgentAlarm"), true)));
    m_pBtnMore->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("login/DownInput"), true)));
    setMaxPicture(false);

    // Made before any call that ticks a size, since those use the two actions without a null
    // check.
    m_pSizeMenu = new ztPopMenuWidget(this);
    m_pAct1CIF = m_pSizeMenu->addAction(QStringLiteral("1CIF"));
    m_pAct4CIF = m_pSizeMenu->addAction(QStringLiteral("4CIF"));
    m_pAct1CIF->setCheckable(true);
    m_pAct4CIF->setCheckable(true);
    connect(m_pAct1CIF, &QAction::triggered, this, &Dialog_TitleBar::onCIFBtnClicked);
    connect(m_pAct4CIF, &QAction::triggered, this, &Dialog_TitleBar::onCIFBtnClicked);

    connect(m_pBtnClose, &QToolButton::clicked, this, &Dialog_TitleBar::closeRequest);
    connect(m_pBtnMore, &QToolButton::clicked, this, &Dialog_TitleBar::showSizeMenu);

    // Without a shared style sheet service a temporary one styles the bar; it lives just for this
    // call.
    if (ZTStyleSheet* sheet = Model_ServiceLocator::getWidgetStyleSheet())
        sheet->DialogTitleBar(QStringLiteral("SetStyle"), this);
    else
        ZTStyleSheet().DialogTitleBar(QStringLiteral("SetStyle"), this);
}

void Dialog_TitleBar::setMaxPicture(bool maximised)
{
    const QString name = maximised ? QStringLiteral("home/Header/restore") : QStringLiteral("home/Header/max");
    m_pBtnMax->setBorderImage(ResFun::GetPngResUrlByName(name, true), 3, 16, 6, 0);
}

void Dialog_TitleBar::setTitle(const QString& title)
{
    m_pLabTitle->setText(title);
    placeTitle();
}

void Dialog_TitleBar::placeTitle()
{
    // The title floats centred over the bar, outside the layout. It paints
    // the bar's background, so over the icon or a button it would hide them:
    // it keeps between the icon and the first button shown.
    int left = 0;
    int right = width();
    // isVisibleTo also answers correctly before the dialog is on screen, when isVisible() would be
    // false for all of them.
    if (m_pLabIcon->isVisibleTo(this))
        left = m_pLabIcon->geometry().right() + 1;
    for (QWidget* b : std::initializer_list<QWidget*>{m_pBtnMore, m_pBtnMax, m_pBtnClose})
        if (b->isVisibleTo(this))
            right = std::min(right, b->x());
    const QSize text = m_pLabTitle->sizeHint();
    // In a bar 400 wide with the icon ending at 30 and the close button at 375, a text of 100
    // keeps its width and is centred at 150. A text of 380 is cut to 345; its centre position 27
    // would touch the icon, so it starts at 30. The width becomes 0 when no room is left.
    const int w = std::max(0, std::min(text.width(), right - left));
    const int x = std::max(left, std::min((width() - w) / 2, right - w));
    m_pLabTitle->setGeometry(x, (height() - text.height()) / 2, w, text.height());
}

QString Dialog_TitleBar::title() const
{
    return m_pLabTitle->text();
}

void Dialog_TitleBar::setTitleIcon(const QString& name)
{
    m_pLabIcon->setPixmap(QPixmap(ResFun::GetPngResUrlByName(name, true)));
}

void Dialog_TitleBar::hideInfo()
{
    m_pLabIcon->hide();
}

// Changes visibility only; setCloseStatus changes whether the button can be used, which is what
// Dialog_Base::reject checks.
void Dialog_TitleBar::setCloseBtnEnabled(bool visible)
{
    m_pBtnClose->setVisible(visible);
}

void Dialog_TitleBar::setCloseStatus(bool enabled)
{
    m_pBtnClose->setEnabled(enabled);
}

void Dialog_TitleBar::setMaxOrMinxBtnEnable(bool enable)
{
    // Unique, because two connections would toggle twice per click and cancel each other out.
    if (enable)
        connect(m_pBtnMax, &QToolButton::clicked, this, &Dialog_TitleBar::onBtnMaxMinClicked, Qt::UniqueConnection);
    m_pBtnMax->setVisible(enable);
}

void Dialog_TitleBar::setMoreBtnVisble(bool visible)
{
    m_pBtnMore->setVisible(visible);
    // The ticked size is disabled so that it cannot be chosen again. setChecked does not emit
    // triggered, so no size change goes out, and the tick fits only content that already has the
    // smaller preset.
    m_pAct1CIF->setChecked(true);
    m_pAct1CIF->setEnabled(false);
}

void Dialog_TitleBar::showSizeMenu()
{
    m_pSizeMenu->exec(m_pBtnMore->mapToGlobal(QPoint(0, m_pBtnMore->height())));
}

void Dialog_TitleBar::onCIFBtnClicked()
{
    // sender() is null when the slot is called directly; the check below then returns without a
    // change.
    QAction* chosen = qobject_cast<QAction*>(sender());
    if (chosen != m_pAct1CIF && chosen != m_pAct4CIF)
        return;
    QAction* other = chosen == m_pAct1CIF ? m_pAct4CIF : m_pAct1CIF;
    // Leaves the maximised state without maxOrRestoredRequest, since the preset size replaces the
    // restore. The next click on the maximise button therefore maximises again.
    m_bMax = false;
    setMaxPicture(false);
    // A click on a checkable action flips its tick, so both ticks are set outright.
    chosen->setChecked(true);
    chosen->setEnabled(false);
    other->setChecked(false);
    other->setEnabled(true);
    emit onChangedDialogSize(chosen == m_pAct1CIF ? 0 : 1);
}

void Dialog_TitleBar::onBtnMaxMinClicked()
{
    // Flipped before the signal, so isMaximised() already gives the new state to the slots.
    m_bMax = !m_bMax;
    if (m_bMax) {
        setMaxPicture(true);
        // Anything but a ticked 1CIF is remembered as 4CIF.
        m_pRememberedAction = m_pAct1CIF->isChecked() ? m_pAct1CIF : m_pAct4CIF;
        // Neither preset applies while maximised, so both are unticked and can be chosen.
        for (QAction* a : {m_pAct1CIF, m_pAct4CIF}) {
            a->setChecked(false);
            a->setEnabled(true);
        }
        emit maxOrRestoredRequest(true);
    } else {
        setMaxPicture(false);
        if (m_pRememberedAction) {
            m_pRememberedAction->setChecked(true);
            m_pRememberedAction->setEnabled(false);
        }
        emit maxOrRestoredRequest(false);
    }
}

void Dialog_TitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Screen coordinates, because the bar moves along with the dialog and positions relative
        // to it would shift during the drag.
        m_lastPos = event->screenPos().toPoint();
        m_bDragging = true;
    }
    // Ignored events travel on to the parent widget.
    event->ignore();
}

void Dialog_TitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        m_curPos = event->screenPos().toPoint();
        emit moveWindowRequest(m_curPos - m_lastPos);
        // Each signal carries just the step since the last one: moving from 100 to 103 to 110
        // sends 3 and then 7.
        m_lastPos = m_curPos;
    }
    event->ignore();
}

void Dialog_TitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = false;
    event->ignore();
}

void Dialog_TitleBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placeTitle();
}

bool Dialog_TitleBar::event(QEvent* event)
{
    const bool done = QFrame::event(event);
    // The layout has just placed the icon and buttons (one shown or hidden).
    if (event->type() == QEvent::LayoutRequest)
        placeTitle();
    return done;
}
