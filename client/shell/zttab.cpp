/*
 * Draws one header tab and turns mouse events into signals for its owner. State changes pass
 * through changeStatus, which records the state, sets the icon and number colour and asks for a
 * repaint; paintEvent then picks the background from that state. m_bCurrent remembers whether the
 * tab is the chosen one, so that a hover can end in the right look. While m_bHeld is set a drag
 * may move the widget, and m_homeRect keeps the place it glides back to on release.
 */
#include "zttab.h"

#include "cxmllanguage.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztaccounttablemodel.h"
#include "ztappsettings.h"
#include "ztpushbutton.h"
#include "ztwindbase.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolTip>
#include <QVBoxLayout>

ZTTab::ZTTab(const QString& iconPath, const QString& hoverIconPath, const QString& text, QWidget* parent,
             bool closable, bool movable)
    : QWidget(parent), m_iconPath(iconPath), m_hoverIconPath(hoverIconPath), m_bClosable(closable),
      m_bMovable(movable), m_icon(iconPath), m_hoverIcon(hoverIconPath), m_text(text)
{
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
    m_nStatus = Current;
    m_bCurrent = false;
    m_bHeld = false;
    // Must be set before the changeStatus below, which turns every state into Disabled while this
    // is false.
    m_bEnabled = true;
    m_bDragOut = text != LoadStringFromID(4);
    changeStatus(Current);
}

ZTTab::~ZTTab()
{
    if (!m_pageNumber.isEmpty())
        ZTWindBase::clearWndIndexName(m_pageNumber);
}

void ZTTab::CreateWidget()
{
    m_pCloseBtn = new ZtPushButton(ResFun::GetPngResUrlByName(QStringLiteral("home/Header/TabClose"), true),
                                   QSize(16, 16), this);
    m_pCloseBtn->setObjectName(QStringLiteral("TabCloseButton"));
    m_pCloseBtn->hide();
    m_pCloseBtn->raise();

    m_pAddBtn = new ZtPushButton(ResFun::GetPngResUrlByName(QStringLiteral("common/Add"), true), QSize(20, 20), this);
    m_pAddBtn->setObjectName(QStringLiteral("TabAddButton"));
    m_pAddBtn->hide();

    m_pNumberLabel = new QLabel(m_pageNumber, this);
    m_pNumberLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pNumberLabel->hide();

    m_pIconLabel = new QLabel(this);
    m_pIconLabel->setObjectName(QStringLiteral("TabIconLabel"));

    m_pAnimation = new QPropertyAnimation(this, "geometry", this);
}

void ZTTab::CreateConnection()
{
    connect(m_pCloseBtn, &QPushButton::clicked, this, &ZTTab::closeBtnClicked);
    // A change of user takes the same way as a click on the close button, so the caption exempted
    // in closeBtnClicked survives both.
    if (ztAccountTableModel* users = Model_ServiceLocator::getUsers())
        connect(users, &ztAccountTableModel::curUserChangeSingal, this, &ZTTab::closeBtnClicked);
    connect(m_pAddBtn, &QPushButton::clicked, this, &ZTTab::addPreviewWnd);
}

void ZTTab::CreateLayout()
{
    auto* box = new QVBoxLayout(this);
    box->setSpacing(2);
    box->setContentsMargins(0, 0, 0, 0);
    box->addSpacerItem(new QSpacerItem(0, 6, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_pIconLabel, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    box->addLayout(row);
    box->addSpacerItem(new QSpacerItem(0, 6, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_homeRect = geometry();
}

void ZTTab::SetStyle()
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_font.setPixelSize(18);
    m_pNumberLabel->setFont(m_font);
    // The size has to be fixed before showIcon, which renders the icon at the label's present
    // size.
    if (Model_ServiceLocator::zt_nLoginType != 0 && ZTAppSettings::instance()->isVanticEdition())
        m_pIconLabel->setFixedSize(110, 46);
    showIcon(m_hoverIcon);
}

// The caption is the owner's text, painted as given.
void ZTTab::translateLanguage() {}

void ZTTab::showIcon(const QIcon& icon)
{
    m_pIconLabel->setPixmap(icon.pixmap(m_pIconLabel->size(), QIcon::Normal, QIcon::Off));
}

// Does not call QWidget's function of the same name, so Qt still delivers events; the press and
// enter handlers test m_bEnabled themselves.
void ZTTab::setEnabled(bool enabled)
{
    m_bEnabled = enabled;
    changeStatus(enabled ? Normal : Disabled);
}

void ZTTab::setPressed(bool pressed)
{
    m_bCurrent = pressed;
    changeStatus(pressed ? Current : Normal);
}

void ZTTab::setAddEnable(bool enable, const QString& number)
{
    m_bAddEnable = enable;
    m_pageNumber = number;
    m_pNumberLabel->setText(number);
    m_pAddBtn->setVisible(enable);
    m_pNumberLabel->setVisible(enable);
}

void ZTTab::setClose(bool closable)
{
    m_bClosable = closable;
    m_pCloseBtn->setVisible(closable);
}

void ZTTab::changeStatus(int status)
{
    if (!m_bEnabled)
        status = Disabled;
    m_nStatus = status;
    switch (status) {
    case Current:
        showIcon(m_hoverIcon);
        m_pNumberLabel->setStyleSheet(QStringLiteral("background:transparent; color:white"));
        break;
    case Hovered:
        // In other editions the icon of the state before stays, and only the number's colour and
        // the background change.
        if (ZTAppSettings::instance()->isAltLookEdition())
            showIcon(m_hoverIcon);
        m_pNumberLabel->setStyleSheet(QStringLiteral("background:transparent; color:white"));
        break;
    case Normal:
        showIcon(m_icon);
        m_pNumberLabel->setStyleSheet(QStringLiteral("background:transparent; color:#8193a3"));
        break;
    // Disabled ends here: icon and number colour stay as they were, and paintEvent draws no
    // background.
    default: break;
    }
    update();
}

void ZTTab::paintEvent(QPaintEvent*)
{
    QString name;
    if (m_nStatus == Current)
        name = QStringLiteral("home/Header/TabBg_on");
    else if (m_nStatus == Hovered)
        name = QStringLiteral("home/Header/TabBg_hover");
    else
        return;
    QPainter p(this);
    p.drawPixmap(rect(), QPixmap(ResFun::GetPngResUrlByName(name, true, QStringLiteral("png"))));
}

void ZTTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    // The 16-pixel button leaves one free pixel at the right: in a 120-pixel tab it covers 103 to
    // 118.
    m_pCloseBtn->move(w - 17, 0);
    m_pAddBtn->move(w - 17, h - 21);
    m_pNumberLabel->setGeometry(0, h - 21, 20, 16);
    // The icon follows the label's size.
    changeStatus(m_nStatus);
}

void ZTTab::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A drag must not change the home. The glide back does pass here with the hold over, but its
    // end value is already fixed, and its last step sets the home to that same place.
    if (!m_bHeld)
        m_homeRect = geometry();
}

void ZTTab::mousePressEvent(QMouseEvent* event)
{
    if (!m_bEnabled || event->button() != Qt::LeftButton)
        return;
    m_bHeld = true;
    m_bCurrent = true;
    m_pressPoint = event->localPos().toPoint();
    if (m_bClosable)
        m_pCloseBtn->show();
    changeStatus(Current);
    raise();
    emit presseTab(this, event);
}

void ZTTab::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bHeld || !m_bMovable)
        return;
    // Keeps the grabbed point under the pointer: a tab at 200 pressed at 30, with the pointer now
    // at 45 inside it, moves to 215. The height stays, so a drag is horizontal only.
    const int x = this->x() + event->localPos().toPoint().x() - m_pressPoint.x();
    move(x, y());
    raise();
    emit moveTab(this, event);
}

void ZTTab::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bHeld) {
        // Cleared first, because animationMove does nothing while the tab is held.
        m_bHeld = false;
        setWindowFlags(windowFlags() & ~Qt::Window);
        animationMove();
    }
    changeStatus(m_bCurrent ? Current : Hovered);
}

void ZTTab::enterEvent(QEvent*)
{
    if (!m_bEnabled)
        return;
    // Even the current tab takes the hover state; leaveEvent restores it from m_bCurrent.
    changeStatus(Hovered);
    if (m_bClosable)
        m_pCloseBtn->show();
    if (!m_text.isEmpty())
        QToolTip::showText(mapToGlobal(QPoint(-2, height() - 15)), m_text, this, QRect(), 3000);
}

void ZTTab::leaveEvent(QEvent*)
{
    changeStatus(m_bCurrent ? Current : Normal);
    if (m_bClosable)
        m_pCloseBtn->hide();
}

void ZTTab::animationMove()
{
    if (m_bHeld)
        return;
    // Stopped first, so that a release during a glide starts a new one from the present position.
    m_pAnimation->stop();
    m_pAnimation->setDuration(200);
    m_pAnimation->setStartValue(geometry());
    m_pAnimation->setEndValue(m_homeRect);
    m_pAnimation->start();
}

void ZTTab::closeBtnClicked()
{
    // A tab with this caption does not ask to be removed. For the others only the signal goes out,
    // and taking the tab away is left to its receiver.
    if (m_text == LoadStringFromID(1151))
        return;
    emit removeTab(this);
}

void ZTTab::addPreviewWnd()
{
    // Opens the same kind, 0, as ShellHost's openLivePage, but with false as second argument;
    // without a main window the click does nothing.
    if (ZTWindBase::s_mainwindow)
        ZTWindBase::s_mainwindow->openSubWindow(0, false);
}
