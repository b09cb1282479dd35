#include "model_msghelper.h"

#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "ztpopupwindow.h"
#include "ztshellhost.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QCursor>
#include <QDialog>
#include <QScreen>
#include <QtDebug>

namespace {
bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QString titleOf(int type)
{
    switch (type) {
    case 1: return LoadStringFromID(30);
    case 2: return LoadStringFromID(306);
    case 3:
    case 4: return LoadStringFromID(81);
    default: return QString();
    }
}
} // namespace

Model_MsgHelper::Model_MsgHelper(QObject* parent) : QObject(parent) {}

Model_MsgHelper::~Model_MsgHelper()
{
    delete m_pPopup;
}

QWidget* Model_MsgHelper::popupWidget() const
{
    return m_pPopup;
}

ZTPopupWindow* Model_MsgHelper::window()
{
    if (!m_pPopup) {
        ZTShellHost* host = ZTShellHost::instance();
        m_pWindow = host ? host->newPopupWindow() : nullptr;
        m_pPopup = m_pWindow ? m_pWindow->widget() : nullptr;
        if (!m_pPopup)
            m_pWindow = nullptr;
    }
    return m_pWindow;
}

void Model_MsgHelper::toastSize()
{
    // A notice made the shared window larger; a message is a toast again.
    if (m_bNoticeSize && m_pPopup) {
        m_pPopup->setFixedSize(220, 165);
        m_bNoticeSize = false;
    }
}

void Model_MsgHelper::dropWindow()
{
    delete m_pPopup;
    m_pPopup = nullptr;
    m_pWindow = nullptr;
    m_bNoticeSize = false;
}

namespace {
// A message stands this far inside the screen's free area, never on its edge.
constexpr int kEdgeMargin = 12;

// The dialog the operator works in: the modal one, else the active window
// when it is a dialog (not the main window or a page window).
QWidget* activeDialog(const QWidget* popup)
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w) {
        QWidget* active = QApplication::activeWindow();
        if (qobject_cast<QDialog*>(active))
            w = active;
    }
    return w && w != popup && w->isVisible() ? w : nullptr;
}
} // namespace

namespace {
// The controls a message must not cover: the ones the operator just used
// (the button pressed, the field typed in) and, where it would stand, the
// buttons and fields of the window it stands over (a page's Save, the live
// page's Stretch, Layout and Save).
QList<QRect> controlsInUse(const QWidget* popup, const QWidget* window, const QRect& spot)
{
    QList<QRect> out;
    auto add = [&](const QWidget* w) {
        if (w && w != popup && !popup->isAncestorOf(w) && w->isVisible() && !w->isWindow())
            out << QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    };
    add(QApplication::focusWidget());
    if (window)
        add(window->focusWidget());
    add(QApplication::widgetAt(QCursor::pos()));
    if (spot.isEmpty())
        return out;
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top == popup || !top->isVisible() || !top->frameGeometry().intersects(spot))
            continue;
        for (const QWidget* w : top->findChildren<QWidget*>()) {
            if (!qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QComboBox*>(w)
                && !qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QAbstractSpinBox*>(w))
                continue;
            if (!w->isVisible() || w->window() != top)
                continue;
            const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
            if (r.intersects(spot))
                out << r;
        }
    }
    return out;
}

// The corner position moved off the controls in use: above them, else to
// their left, inside the available area.
QPoint clearOf(QPoint at, const QSize& size, const QList<QRect>& controls, const QRect& area)
{
    for (const QRect& c : controls) {
        const QRect r(at, size);
        if (!r.intersects(c))
            continue;
        if (c.top() - 4 - size.height() >= area.top())
            at.setY(c.top() - 4 - size.height());
        else if (c.left() - 4 - size.width() >= area.left())
            at.setX(c.left() - 4 - size.width());
    }
    return at;
}
} // namespace

void Model_MsgHelper::place()
{
    if (QWidget* dialog = activeDialog(m_pPopup)) {
        // Over the dialog that caused it, where the operator looks.
        const QRect d = dialog->frameGeometry();
        QPoint at(d.center().x() - m_pPopup->width() / 2, d.center().y() - m_pPopup->height() / 2);
        QRect a = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : d;
        if (const QScreen* screen = QGuiApplication::screenAt(d.center()))
            a = screen->availableGeometry();
        a = a.adjusted(kEdgeMargin, kEdgeMargin, -kEdgeMargin, -kEdgeMargin);
        at.setX(qBound(a.left(), at.x(), a.right() - m_pPopup->width() + 1));
        at.setY(qBound(a.top(), at.y(), a.bottom() - m_pPopup->height() + 1));
        m_pPopup->move(clearOf(at, m_pPopup->size(), controlsInUse(m_pPopup, dialog, QRect()), a));
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect a = (screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768))
                        .adjusted(kEdgeMargin, kEdgeMargin, -kEdgeMargin, -kEdgeMargin);
    // The bottom right corner of the free area (which need not start at 0, 0).
    const QPoint corner(a.right() - m_pPopup->width() + 1, a.bottom() - m_pPopup->height() + 1);
    QWidget* under = QApplication::activeWindow();
    // Moved up past every control it would cover, the controls above them
    // are looked at again.
    QPoint at = corner;
    for (int pass = 0; pass < 4; ++pass) {
        const QPoint next = clearOf(at, m_pPopup->size(), controlsInUse(m_pPopup, under, QRect(at, m_pPopup->size())), a);
        if (next == at)
            break;
        at = next;
    }
    m_pPopup->move(at);
}

void Model_MsgHelper::show(const QString& text, Kind kind, int displayTimeMs)
{
    if (text.isEmpty())
        return;
    // A debug line: the operator reads the message on screen, not twice on
    // the console.
    qCDebug(ztDebugLog) << "pop-up:" << text;
    if (!haveWidgets()) {
        m_lastText = text;
        return;
    }
    const bool good = kind == Kind::Success || kind == Kind::Information;
    ZTPopupWindow* w = window();
    if (!w) {
        m_lastText = text;
        return;
    }
    toastSize();
    w->initPopup(displayTimeMs, false, good ? 2 : 3);
    w->setTitle(QString());
    w->setCustomstyle(good, false);
    if (!w->setText(text, 0)) {
        dropWindow();
        return;
    }
    w->setKindIcon(int(kind));
    m_lastText = text;
    place();
    w->widget()->show();
    w->widget()->raise();
    emit messageShown(QString(), text, 0);
}

void Model_MsgHelper::Popup(const QString& text, int type, bool success, bool flag, int displayTimeMs, bool flag2)
{
    if (text.isEmpty())
        return;
    // A debug line: the operator reads the message on screen, not twice on
    // the console.
    qCDebug(ztDebugLog) << "pop-up:" << text;
    const QString title = titleOf(type);
    if (!haveWidgets()) {
        m_lastText = text;
        return;
    }
    ZTPopupWindow* w = window();
    if (!w) {
        m_lastText = text;
        return;
    }
    toastSize();
    w->initPopup(displayTimeMs, flag, success ? 2 : 3);
    w->setTitle(title);
    w->setCustomstyle(success, flag2);
    if (!w->setText(text, type)) {
        dropWindow();
        return;
    }
    m_lastText = text;
    place();
    w->widget()->show();
    w->widget()->raise();
    emit messageShown(title, text, type);
}

void Model_MsgHelper::setMsg(const QString& text, int success, bool flag2)
{
    Popup(text, 0, success != 0, false, 3000, flag2);
}

void Model_MsgHelper::Popinfo(const QString& text, int kind)
{
    if (text.isEmpty())
        return;
    // A debug line: the operator reads the message on screen, not twice on
    // the console.
    qCDebug(ztDebugLog) << "pop-up:" << text;
    if (!haveWidgets()) {
        m_lastText = text;
        return;
    }
    ZTPopupWindow* w = window();
    if (!w) {
        m_lastText = text;
        return;
    }
    toastSize();
    w->initPopup(6000, false, 0);
    w->setTitle(QString());
    if (!w->setText(text, kind)) {
        dropWindow();
        return;
    }
    w->setCustomstyle(true, true);
    m_lastText = text;
    place();
    w->widget()->show();
    w->widget()->raise();
    emit messageShown(QString(), text, kind);
}

void Model_MsgHelper::NoticeInfo(const QString& title, const QString& text, int status, int flag)
{
    qInfo() << "notice:" << title << text << "status:" << status;
    m_lastText = text;
    if (!haveWidgets())
        return;
    ZTPopupWindow* w = window();
    if (!w)
        return;
    w->initPopup(0, flag != 0, 0);
    w->setpromptInfo(status);
    w->setCustomstyle(status == 2, true);
    w->setTitle(title);
    w->setText(text, 0);
    w->widget()->setFixedSize(400, 200);
    m_bNoticeSize = true;
    // Placed at its own size: where a toast stood it would run past the
    // screen's edge.
    place();
    w->widget()->raise();
    w->widget()->show();
    emit messageShown(title, text, 0);
}

Model_MsgHelper& Msg()
{
    static Model_MsgHelper* helper = new Model_MsgHelper;
    return *helper;
}
