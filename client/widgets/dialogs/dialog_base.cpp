/*
 * Wraps one content widget in a frameless dialog and turns the signals of the title bar and the
 * content into moves, size changes and the final result. build() sets up what both constructors
 * share; the content constructor then connects the kinds of content it knows. The ways of ending
 * announce themselves with sendCloseReq before done() sets the result. While such a frame is
 * shown, an event filter on the application decides when it may take the keyboard, and hideEvent
 * takes that filter away again.
 */
#include "dialog_base.h"

#include "dialog_titlebar.h"
#include "ztappsettings.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

// Number of living counted frames: a constructor adds one and the destructor takes it off under
// the same m_bCounted, so that flag must not change in between.
int Dialog_Base::m_wincount = 0;

namespace {
constexpr Qt::WindowFlags kFrameFlags = Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint;
}

Dialog_Base::Dialog_Base(QWidget* content, const QString& title, QWidget* parent, bool counted, int styleIndex)
    : QDialog(parent), m_normalGeometry(), m_bCounted(counted), m_pContent(content)
{
    build(styleIndex);
    m_pTitleBar->setTitle(title);
    setWindowTitle(title);

    // Content of another class gets none of these connections and has to be ended through the
    // title bar, Escape or the frame's own slots.
    if (auto* base = qobject_cast<Widget_DialogBase*>(content)) {
        connect(base, &Widget_DialogBase::doneRequest, this, &Dialog_Base::doneResponse);
        connect(base, &Widget_DialogBase::moveMainWindowRequest, this, &Dialog_Base::MoveWindow);
        // Both signals drive the enabled state of the close button. reject() reads that state, so
        // disabling it blocks Escape as well.
        connect(base, &Widget_DialogBase::doneClose, m_pTitleBar, &Dialog_TitleBar::setCloseStatus);
        connect(base, &Widget_DialogBase::setCloseBtnEnable, m_pTitleBar, &Dialog_TitleBar::setCloseStatus);
    }
    if (auto* files = qobject_cast<QFileDialog*>(content)) {
        files->setFixedSize(590, 365);
        files->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // build() fixed the frame from the size the file dialog had before, so it is worked out
        // again: 590 wide and 365 + 30 = 395 high.
        setFixedSize(files->width(), files->height() + m_pTitleBar->height());
        // The file dialog's own result code becomes the frame's result unchanged.
        connect(files, &QFileDialog::finished, this, QOverload<int>::of(&Dialog_Base::closeDialog));
    }
    setWindowFlags(kFrameFlags | Qt::WindowStaysOnTopHint);
    if (m_bCounted)
        ++m_wincount;
}

Dialog_Base::Dialog_Base(QWidget* parent) : QDialog(parent), m_normalGeometry(), m_bCounted(true)
{
    build(0);
    ++m_wincount;
}

Dialog_Base::~Dialog_Base()
{
    if (m_bCounted)
        --m_wincount;
}

void Dialog_Base::build(int styleIndex)
{
    // The bar is made before the sizes are worked out, as its fixed height goes into the frame's
    // height.
    m_pTitleBar = new Dialog_TitleBar(styleIndex, nullptr);
    m_pTitleBar->setParent(this);
    // The frame becomes the content's parent and deletes it along with itself.
    if (m_pContent)
        m_pContent->setParent(this);

    m_pMainLayout = new QVBoxLayout(this);
    m_pMainLayout->setObjectName(QStringLiteral("m_pMainLayout"));
    m_pMainLayout->setSpacing(0);
    m_pMainLayout->setContentsMargins(0, 0, 0, 0);
    // Ties the frame to the layout's size hint, so a new size has to be given to the content and
    // not just to the frame.
    m_pMainLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_pContentLayout = new QVBoxLayout;
    m_pContentLayout->setObjectName(QStringLiteral("verticalLayout"));

    connect(m_pTitleBar, &Dialog_TitleBar::closeRequest, this, QOverload<>::of(&Dialog_Base::closeDialog));
    connect(m_pTitleBar, &Dialog_TitleBar::moveWindowRequest, this, &Dialog_Base::MoveWindow);
    connect(m_pTitleBar, &Dialog_TitleBar::onChangedDialogSize, this, &Dialog_Base::OnChangeDialogSize);

    m_pMainLayout->addWidget(m_pTitleBar);
    m_pMainLayout->addLayout(m_pContentLayout);
    m_pContentLayout->setSpacing(0);
    m_pContentLayout->setContentsMargins(0, 0, 0, 0);
    if (m_pContent) {
        m_pContentLayout->addWidget(m_pContent);
        setFixedSize(m_pContent->width(), m_pContent->height() + m_pTitleBar->height());
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    setWindowFlags(kFrameFlags);
    setObjectName(QStringLiteral("dialog_base"));
    if (ZTAppSettings::instance()->isAltLookEdition())
        m_pTitleBar->setStyleSheet(QStringLiteral("background-color:#16272f;color: #f5f7f8;"));
}

void Dialog_Base::setDialogTitle(const QString& title)
{
    m_pTitleBar->setTitle(title);
}

void Dialog_Base::setTitleIcon(const QString& name)
{
    m_pTitleBar->setTitleIcon(name);
}

void Dialog_Base::hideBtnInfo()
{
    m_pTitleBar->hideInfo();
}

void Dialog_Base::setCloseEnabled(bool visible)
{
    // Shows or hides the button without disabling it, so Escape still ends the frame when the
    // button is hidden.
    m_pTitleBar->setCloseBtnEnabled(visible);
}

void Dialog_Base::setMaxOrMinEnable(bool enable)
{
    // The unique connection keeps repeated calls from running the slot twice per click; a second
    // maximise run would store the maximised geometry as the normal one. Passing false hides the
    // button but leaves the connection in place.
    if (enable)
        connect(m_pTitleBar, &Dialog_TitleBar::maxOrRestoredRequest, this, &Dialog_Base::maxOrRestoredRespone,
                Qt::UniqueConnection);
    m_pTitleBar->setMaxOrMinxBtnEnable(enable);
}

// A toggle: a second call restores the frame. The frame follows only once setMaxOrMinEnable(true)
// has made the connection.
void Dialog_Base::SetMaxWidget()
{
    m_pTitleBar->onBtnMaxMinClicked();
}

// Replaces the whole set of flags, so a no-focus flag left by showPassive goes too. Qt hides a
// visible window when its flags are set this way; it needs show() again.
void Dialog_Base::setWindowStaysOnTopHint(bool onTop)
{
    setWindowFlags(onTop ? kFrameFlags | Qt::WindowStaysOnTopHint : kFrameFlags);
}

void Dialog_Base::doneResponse(ResultType code, QObject* object)
{
    // Only a confirmed result carries an object; with other codes m_resultObject keeps its value,
    // null unless set from elsewhere.
    if (code == ResultType_Done)
        m_resultObject = object;
    emit sendCloseReq();
    done(code);
}

void Dialog_Base::closeDialog()
{
    emit sendCloseReq();
    done(ResultType_Cancel);
}

void Dialog_Base::closeDialog(int result)
{
    emit sendCloseReq();
    done(result);
}

// QDialog sends both Escape and a close event here, so one check covers both. doneResponse and
// closeDialog do not pass through it, so the content can still end the frame while closing is
// disabled.
void Dialog_Base::reject()
{
    // The standard rejection would end with 0, which callers read as "yes".
    if (!m_pTitleBar->closeButton()->isEnabled())
        return;
    closeDialog();
}

void Dialog_Base::MoveWindow(QPoint delta)
{
    move(pos() + delta);
}

void Dialog_Base::maxOrRestoredRespone(bool maximised)
{
    const int bar = m_pTitleBar->height();
    if (maximised) {
        // Saved before anything is resized, since restoring relies on it alone.
        m_normalGeometry = geometry();
        // Null when the frame's centre lies on no screen, for instance after being dragged over
        // the edge.
        QScreen* screen = QGuiApplication::screenAt(geometry().center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect avail = screen->availableGeometry();
        // The bar's height comes off the content: with 1920 x 1040 available and a bar of 30, the
        // content gets 1920 x 1010 and the frame the full area.
        if (m_pContent)
            m_pContent->setFixedSize(avail.width(), avail.height() - bar);
        setFixedSize(avail.size());
        setGeometry(avail);
    } else {
        if (m_pContent)
            m_pContent->setFixedSize(m_normalGeometry.width(), m_normalGeometry.height() - bar);
        setFixedSize(m_normalGeometry.size());
        setGeometry(m_normalGeometry);
    }
}

void Dialog_Base::OnChangeDialogSize(int preset)
{
    QSize size;
    if (preset == 0)
        size = QSize(352, 288);
    else if (preset == 1)
        size = QSize(704, 576);
    else
        return;
    // Only the widths are compared, which is enough to tell the two presets apart. Preset 1 gives
    // a frame of 704 x 606, the content plus the bar of 30.
    if (!m_pContent || m_pContent->width() == size.width())
        return;
    m_pContent->setFixedSize(size);
    setFixedSize(m_pContent->width(), m_pContent->height() + m_pTitleBar->height());
}

void Dialog_Base::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_pContent)
        emit sendSizechangeSig(m_pContent->width(), m_pContent->height());
}

// Meant for uncounted frames without input fields, since showEvent asks for the keyboard for the
// others. The attribute and the flag are set before show() because they govern how the window
// first appears.
void Dialog_Base::showPassive()
{
    if (isVisible())
        return;
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (!(windowFlags() & Qt::WindowDoesNotAcceptFocus))
        setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    show();
    // Watches for the press that makes it the operator's window.
    qApp->installEventFilter(this);
    // Looked up after show(), which creates the native window. Setting the flag on it directly
    // avoids the hide that a change of the widget's flags brings.
    QWindow* window = windowHandle();
    if (!window)
        return;
    window->setFlag(Qt::WindowTransparentForInput, true);
    if (!m_pPassThrough) {
        m_pPassThrough = new QTimer(this);
        m_pPassThrough->setSingleShot(true);
        connect(m_pPassThrough, &QTimer::timeout, this, [this] {
            if (QWindow* w = windowHandle())
                w->setFlag(Qt::WindowTransparentForInput, false);
        });
    }
    m_pPassThrough->start(kPassThroughMs);
}

// Searches everything below the content at each call, so fields added between two shows count. The
// content itself is tested only for being a file dialog.
bool Dialog_Base::takesInput() const
{
    return m_pContent
        && (m_pContent->findChild<QLineEdit*>() || m_pContent->findChild<QTextEdit*>()
            || m_pContent->findChild<QPlainTextEdit*>() || m_pContent->findChild<QAbstractSpinBox*>()
            || qobject_cast<QFileDialog*>(m_pContent));
}

void Dialog_Base::hideEvent(QHideEvent* event)
{
    // Drops a pending activation, so a frame hidden before its first expose does not ask for the
    // keyboard later.
    m_bActivateWhenExposed = false;
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

bool Dialog_Base::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and sees the events of every object, hence the comparison
    // with this frame's own window.
    if (event->type() == QEvent::Expose && m_bActivateWhenExposed && watched == windowHandle()
        && windowHandle()->isExposed() && isVisible()) {
        m_bActivateWhenExposed = false;
        activateWindow();
    }
    // The frame bypasses the window manager, which therefore never gives it
    // the keyboard on a click: once a click elsewhere took the keyboard, a
    // click into the frame takes it back.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this && !isActiveWindow()) {
        // A frame that came up on its own never took the keyboard; pressed
        // into, it is an ordinary window that takes it (without a hide and
        // show, which a change of the widget's flags would make).
        if (windowFlags() & Qt::WindowDoesNotAcceptFocus) {
            setAttribute(Qt::WA_ShowWithoutActivating, false);
            // overrideWindowFlags changes only the widget's record and does not tell the window
            // system, so the native window's flag is cleared separately below.
            overrideWindowFlags(windowFlags() & ~Qt::WindowDoesNotAcceptFocus);
            if (QWindow* w = windowHandle())
                w->setFlag(Qt::WindowDoesNotAcceptFocus, false);
        }
        activateWindow();
    }
    // The press is not swallowed: the widget under the pointer still gets it.
    return QDialog::eventFilter(watched, event);
}

void Dialog_Base::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Installing the filter again only moves it to the front, so repeated shows do not make it run
    // twice.
    if (m_bCounted || takesInput())
        qApp->installEventFilter(this);
    // Counted frames are questions the operator answers by keyboard too.
    if (m_bCounted || takesInput()) {
        raise();
        if (windowHandle() && windowHandle()->isExposed())
            activateWindow();
        else
            m_bActivateWhenExposed = true;
    }
    // A focus the content chose before it was put into the frame belonged
    // to its own window then: give the frame's first input the keyboard.
    if (!focusWidget() && m_pContent) {
        // The focus chain is a ring, so the walk ends back at the content or at the first widget
        // outside it. Hidden, disabled and non-Tab widgets are passed over.
        for (QWidget* w = m_pContent->nextInFocusChain(); w && w != m_pContent; w = w->nextInFocusChain()) {
            if (!m_pContent->isAncestorOf(w))
                break;
            if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
}
