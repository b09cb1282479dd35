/*
 * Spreads equal-width buttons along a strip and moves those that do not fit into a pop-up. Each
 * show, and each width change while visible, runs layOutButtons, which takes the buttons back,
 * places what fits and hands the rest to the pop-up through setBtns. Both places use the same
 * button objects, so a pass has to reclaim them first. When the pop-up hides while the strip is
 * visible, the strip hides too and reports it.
 */
#include "widget_video_controlbar.h"

#include "resfun.h"
#include "sstoolbutton.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QCoreApplication>

namespace {
// Deletes the layout items but not the widgets in them, which stay with their parent. takeAt(0)
// returns null once the layout is empty.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0))
        delete item;
}

// Three 24-pixel buttons give 10 + 3 * 28 = 94; an empty row still gives 10. Hidden buttons count
// too.
int rowWidth(const QList<SSToolButton*>& row)
{
    int width = 10;
    for (SSToolButton* b : row)
        width += b->width() + 4;
    return width;
}
} // namespace

// --- the pop-up -----------------------------------------------------------------------------

Widget_Video_Controlbar_Menu::Widget_Video_Controlbar_Menu(QWidget* parent, const QList<SSToolButton*>& first,
                                                           const QList<SSToolButton*>& second)
    : QFrame(parent, Qt::Popup), m_first(first), m_second(second)
{
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setContentsMargins(0, 2, 0, 2);
    m_pLayout->setSpacing(0);
    m_pRow1 = new QHBoxLayout;
    m_pRow2 = new QHBoxLayout;
    for (QHBoxLayout* row : {m_pRow1, m_pRow2}) {
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        m_pLayout->addLayout(row);
    }
    Init();
}

void Widget_Video_Controlbar_Menu::setBtns(const QList<SSToolButton*>& first, const QList<SSToolButton*>& second)
{
    if (first != m_first)
        m_first = first;
    if (second != m_second)
        m_second = second;
    // Needed even when both lists are unchanged: the strip's layout pass has made the buttons its
    // own children again, so they must go back into the rows.
    Init();
}

void Widget_Video_Controlbar_Menu::Init()
{
    clearLayout(m_pRow1);
    clearLayout(m_pRow2);
    // A button the owner hid stays hidden in the first row.
    for (SSToolButton* b : m_first) {
        // Read before addWidget(), because a change of parent hides a widget and would blur the
        // owner's choice.
        const bool hidden = b->isHidden();
        m_pRow1->addWidget(b);
        b->setHidden(hidden);
    }
    for (SSToolButton* b : m_second) {
        m_pRow2->addWidget(b);
        b->show();
    }
    const bool any = !m_first.isEmpty() || !m_second.isEmpty();
    setFixedHeight(any ? 30 : 0);
    setFixedWidth(qMax(rowWidth(m_first), rowWidth(m_second)));
}

void Widget_Video_Controlbar_Menu::closeEvent(QCloseEvent* event)
{
    // A close only hides: the pop-up and its buttons stay for the next time.
    event->ignore();
    hide();
}

// --- the strip ------------------------------------------------------------------------------

Widget_Video_Controlbar::Widget_Video_Controlbar(QWidget* parent, QList<SSToolButton*>& buttons, bool flag)
    : QFrame(parent), m_buttons(buttons)
{
    Q_UNUSED(flag);
    Init();
}

Widget_Video_Controlbar::~Widget_Video_Controlbar() = default;

void Widget_Video_Controlbar::Init()
{
    m_pBtnMenu = new QToolButton(this);
    m_pBtnMenu->setIconSize(QSize(8, 8));
    m_pBtnMenu->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("common/menubutton"), true)));
    m_pBtnMenu->setObjectName(QStringLiteral("right"));
    m_pBtnMenu->hide();

    m_pMenu = new Widget_Video_Controlbar_Menu(this, {}, {});
    m_pMenu->installEventFilter(this);
    m_pMenu->hide();
    connect(m_pBtnMenu, &QToolButton::clicked, this, &Widget_Video_Controlbar::showMenu);

    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setContentsMargins(m_nMargin, 2, m_nMargin, 2);
    m_pLayout->setSpacing(m_nSpacing);

    // The shared fixed width is what lets layOutButtons find the number that fits by a plain
    // division.
    for (SSToolButton* b : m_buttons) {
        b->setFixedWidth(m_nBtnWidth);
        b->setObjectName(QStringLiteral("left"));
        b->setParent(this);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(30);
}

// With the pop-up open over a visible strip this hides the strip as well, through eventFilter.
void Widget_Video_Controlbar::setMenuHide()
{
    m_pMenu->hide();
}

bool Widget_Video_Controlbar::isShowMenu() const
{
    return !m_pMenu->isHidden();
}

QRect Widget_Video_Controlbar::menuRect() const
{
    return m_pMenu->geometry();
}

QSize Widget_Video_Controlbar::sizeHint() const
{
    return QSize(100, 30);
}

void Widget_Video_Controlbar::showMenu()
{
    // Puts the pop-up under the menu button with their right edges in line: a button at x 500, 20
    // wide, and a pop-up 94 wide give a left edge of 426.
    const QPoint at = m_pBtnMenu->mapToGlobal(QPoint(0, 0));
    // The rectangle itself, not the frame a window system may add around it.
    m_pMenu->setGeometry(QRect(QPoint(at.x() + m_pBtnMenu->width() - m_pMenu->width(), at.y() + m_pBtnMenu->height()),
                               m_pMenu->size()));
    m_pMenu->show();
}

void Widget_Video_Controlbar::layOutButtons()
{
    clearLayout(m_pLayout);
    m_pBtnMenu->hide();
    // Buttons from the last pop-up come back to the strip here, and all start hidden.
    for (SSToolButton* b : m_buttons) {
        b->hide();
        b->setParent(this);
    }
    const int available = width() - 2 * m_nMargin;
    m_pLayout->addStretch();
    int fit = available / (m_nSpacing + m_nBtnWidth);
    // One place is given up for the menu button. At width 200, 190 pixels are available and 190 /
    // 28 = 6 fit: six buttons all stay, but of eight only five stay and three overflow. In a very
    // narrow strip fit drops to -1 and nothing is placed.
    if (m_buttons.size() > fit)
        --fit;
    int placed = 0;
    for (; placed < m_buttons.size() && placed < fit; ++placed) {
        m_pLayout->addWidget(m_buttons.at(placed));
        m_buttons.at(placed)->show();
    }
    m_overflow = m_buttons.mid(placed);

    // Must come before the count below: the overflow buttons were hidden above, so only those a
    // connected slot shows now count as visible and bring up the menu button.
    emit updateBtnStatus();

    int visible = 0;
    for (SSToolButton* b : m_overflow)
        if (!b->isHidden())
            ++visible;
    if (visible == 0) {
        m_pLayout->removeWidget(m_pBtnMenu);
        m_pBtnMenu->hide();
    } else if (available < m_buttons.size() * (m_nSpacing + m_nBtnWidth)) {
        m_pLayout->addWidget(m_pBtnMenu);
        m_pBtnMenu->show();
    }
    m_pLayout->addStretch();
    if (visible > 0)
        m_pMenu->setBtns(m_overflow, {});
}

void Widget_Video_Controlbar::showEvent(QShowEvent* event)
{
    layOutButtons();
    QFrame::showEvent(event);
}

void Widget_Video_Controlbar::hideEvent(QHideEvent* event)
{
    // After hide() the strip no longer counts as visible, so eventFilter does not hide it again or
    // emit controlBarWasHiden.
    if (m_pMenu->isVisible())
        m_pMenu->hide();
    QFrame::hideEvent(event);
}

bool Widget_Video_Controlbar::eventFilter(QObject* watched, QEvent* event)
{
    // Closing the pop-up closes the strip too.
    if (watched == m_pMenu && event->type() == QEvent::Hide && isVisible()) {
        hide();
        emit controlBarWasHiden();
    }
    return QFrame::eventFilter(watched, event);
}

void Widget_Video_Controlbar::resizeEvent(QResizeEvent* event)
{
    // A change of m_bPinned takes effect here, at the next resize, not when the owner sets it.
    const Qt::WindowFlags flags = windowFlags();
    const Qt::WindowFlags wanted = m_bPinned ? flags | Qt::WindowStaysOnTopHint : flags & ~Qt::WindowStaysOnTopHint;
    if (wanted != flags) {
        // setWindowFlags() hides the widget, so a visible strip must be shown again; that show
        // also lays out the buttons.
        const bool shown = isVisible();
        setWindowFlags(wanted);
        if (shown)
            show();
    }
    QFrame::resizeEvent(event);
    // The buttons are laid out for a width: a strip shown while its window
    // passed through a size too small for any would stay empty when the
    // window got its own.
    if (isVisible() && event->size().width() != event->oldSize().width())
        layOutButtons();
}

void Widget_Video_Controlbar::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(43, 44, 46, 255));
    QFrame::paintEvent(event);
}

void Widget_Video_Controlbar::keyPressEvent(QKeyEvent* event)
{
    // Escape goes straight to a full-screen parent; every key ends up ignored, so the strip
    // accepts none.
    if (event->key() == Qt::Key_Escape && parentWidget() && parentWidget()->isFullScreen())
        QCoreApplication::sendEvent(parentWidget(), event);
    event->ignore();
}
