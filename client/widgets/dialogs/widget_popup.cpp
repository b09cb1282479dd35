/*
 * Shows one message at a time in a window that is reused rather than rebuilt. initPopup() resets
 * time and title bar, setText() fills the message and starts the countdown, and the style methods
 * then set icon and colours. m_pTimer, the title bar's close request and outside callers all end
 * in closeResponse(), which hides the window and reports it. A press on the picture label leads to
 * openFile(), a click on a file link to openFolder() and on to revealFileInFolder(), which works
 * without waiting for the file manager.
 */
#include "widget_popup.h"
#include "ztdebuglog.h"

#include "dialog_titlebar.h"
#include "picture_label.h"
#include "resfun.h"
#include "cxmllanguage.h"
#include "zttimescale.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>

// Reacts to the press of any mouse button, not to a completed click; ignoring the event lets the
// parent widget see it too.
void Picture_label::mousePressEvent(QMouseEvent* event)
{
    emit openFileReq();
    event->ignore();
}

namespace {
void openFolderOf(const QString& path)
{
    // The folder goes as its own argument, so spaces need no quoting; /rec/a b/x.jpg opens /rec/a
    // b.
    QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(path).absolutePath()});
}
} // namespace

void revealFileInFolder(const QString& path)
{
    const QString replaced = qEnvironmentVariable("ZT_REVEAL_COMMAND");
    if (!replaced.isEmpty()) {
        QProcess::startDetached(replaced, {path});
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, so the single path is sent as a one-element
    // list holding a file URL.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // The call returns at once and the answer arrives through the event loop. No answer within
    // 3000 ms counts as an error and opens the plain folder instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    // The path is captured by value because this function has long returned when the answer comes.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher* w) {
        if (w->isError())
            openFolderOf(path);
        // The watcher has no parent and is still emitting its signal here, so it is released later
        // instead of deleted directly.
        w->deleteLater();
    });
}

Widget_Popup::Widget_Popup(QWidget* parent, int displayTimeMs, bool flag, int titleStyle)
    : QDialog(parent), m_nTime(displayTimeMs), m_bFlag(flag)
{
    m_pTimer = new QTimer(this);
    m_pTimer->setSingleShot(true);
    // Must come before Init(), which puts the title bar into the layout it creates.
    makeTitleBar(titleStyle);
    Init();
    connect(m_pTimer, &QTimer::timeout, this, &Widget_Popup::closeResponse);
    // Only the interval is set here; the countdown starts in initPopup(), setText() or
    // leaveEvent().
    m_pTimer->setInterval(int(ZtTimeScale::ms(m_nTime)));
}

void Widget_Popup::makeTitleBar(int style)
{
    m_pTitleBar = new Dialog_TitleBar(style, this);
    connect(m_pTitleBar, &Dialog_TitleBar::closeRequest, this, &Widget_Popup::closeResponse);
}

void Widget_Popup::Init()
{
    setObjectName(QStringLiteral("tooltip"));
    setFixedSize(220, 165);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Replaces the window flags the dialog had, so the pop-up gets no frame from the window
    // manager.
    setWindowFlags(Qt::ToolTip);

    m_pIconLabel = new QLabel(this);
    m_pIconLabel->setAlignment(Qt::AlignCenter);

    m_pPicLabel = new Picture_label(this);
    m_pPicLabel->setStyleSheet(QStringLiteral("color:rgb(15,76,178);"));
    m_pPicLabel->setCursor(Qt::PointingHandCursor);
    m_pPicLabel->setScaledContents(true);
    m_pPicLabel->setAlignment(Qt::AlignCenter);
    connect(m_pPicLabel, &Picture_label::openFileReq, this, &Widget_Popup::openFile);

    m_pMsgLabel = new QLabel(this);
    m_pMsgLabel->setObjectName(QStringLiteral("PopupMessage"));
    m_pMsgLabel->setCursor(Qt::PointingHandCursor);
    m_pMsgLabel->setWordWrap(true);
    m_pMsgLabel->setStyleSheet(QStringLiteral("color:rgb(15,76,178);"));
    m_pMsgLabel->setAlignment(Qt::AlignCenter);
    m_pMsgLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                         | Qt::LinksAccessibleByKeyboard);
    connect(m_pMsgLabel, &QLabel::linkActivated, this, &Widget_Popup::openFolder);

    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setSpacing(2);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->addWidget(m_pTitleBar, 1);
    m_pLayout->addWidget(m_pIconLabel);
    m_pLayout->addWidget(m_pPicLabel);
    m_pLayout->addWidget(m_pMsgLabel);
    m_nKind = 0;
}

void Widget_Popup::initPopup(int displayTimeMs, bool flag, int titleStyle)
{
    // Stopped first, so that what remains of an earlier message's time cannot hide the new one.
    m_pTimer->stop();
    m_nTime = displayTimeMs;
    m_bFlag = flag;
    if (m_pTitleBar->getStyleIndex() != titleStyle) {
        // Deleting the bar also takes it out of the layout, so the new one goes in at index 0 with
        // the same stretch. It starts without the old title and colours, so set those after this
        // call.
        delete m_pTitleBar;
        makeTitleBar(titleStyle);
        m_pLayout->insertWidget(0, m_pTitleBar, 1);
    }
    // With a time of 0 or less no countdown runs, and the pop-up stays until it is closed.
    if (m_nTime > 0) {
        m_pTimer->setInterval(int(ZtTimeScale::ms(m_nTime)));
        m_pTimer->start();
    }
}

bool Widget_Popup::timerActive() const
{
    return m_pTimer->isActive();
}

void Widget_Popup::setTitle(const QString& title)
{
    m_pTitleBar->setTitle(title);
}

// Success changes only icon and colours and keeps the text as it is. Failure rewrites the message
// from m_text, so setText() has to come first unless flag2 selects text 171.
void Widget_Popup::setCustomstyle(bool success, bool flag2)
{
    if (success) {
        m_pIconLabel->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("common/CustomDialog/success"), true)));
        m_pMsgLabel->setStyleSheet(QStringLiteral("color:rgb(15,76,178);"));
        m_pTitleBar->setStyleSheet(QStringLiteral("background-color:#004598;"));
        return;
    }
    m_pIconLabel->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("common/CustomDialog/failed"), true)));
    m_pMsgLabel->setStyleSheet(QStringLiteral("color:#E43333;"));
    m_pTitleBar->setStyleSheet(QStringLiteral("background-color:#E43333;"));
    m_pPicLabel->hide();
    m_pMsgLabel->show();
    m_pTitleBar->hideInfo();
    m_pMsgLabel->setTextFormat(Qt::PlainText);
    m_pMsgLabel->setText(flag2 ? LoadStringFromID(171) : m_text);
}

bool Widget_Popup::suffixAccepted(const QString& path, int kind)
{
    static const QStringList pictures{QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("bmp"),
                                      QStringLiteral("tiff")};
    static const QStringList records{QStringLiteral("rf"), QStringLiteral("mp4"), QStringLiteral("avi"),
                                     QStringLiteral("lf")};
    static const QStringList documents{QStringLiteral("txt"), QStringLiteral("xml"), QStringLiteral("xlsx")};
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // Only what follows the last dot counts, in lower case: /rec/cam.1.JPG gives jpg, which passes
    // for kinds 1 and 4. Without a dot the whole path is compared.
    const QString suffix = (dot < 0 ? path : path.mid(dot + 1)).toLower();
    switch (kind) {
    case 1:
    case 4: return pictures.contains(suffix);
    case 2: return records.contains(suffix);
    case 3: return documents.contains(suffix);
    default: return false;
    }
}

QString Widget_Popup::elided(const QString& path)
{
    return QFontMetrics(QApplication::font()).elidedText(path, Qt::ElideMiddle, 160);
}

bool Widget_Popup::setText(const QString& text, int kind)
{
    // Kind and text are stored before the checks, so a refused call still replaces them; it leaves
    // both labels hidden and the timer untouched.
    m_nKind = kind;
    m_text = text;
    m_pMsgLabel->clear();
    m_pMsgLabel->hide();
    m_pPicLabel->hide();
    if (kind == 0) {
        m_pMsgLabel->setTextFormat(Qt::PlainText);
        m_pMsgLabel->setText(text);
        m_pMsgLabel->show();
    } else if (kind >= 1 && kind <= 4) {
        if (!suffixAccepted(text, kind))
            return false;
        m_pMsgLabel->setTextFormat(Qt::RichText);
        // The link carries the full path while only the visible part is shortened. Escaping comes
        // after eliding, as a cut through an escaped character would show as broken text.
        m_pMsgLabel->setText(QStringLiteral("<a style=\"color:rgb(15,76,178);\" href = \"") + text.toHtmlEscaped()
                             + QStringLiteral("\">") + elided(text).toHtmlEscaped() + QStringLiteral("</a>"));
        m_pMsgLabel->show();
    } else {
        return false;
    }
    if (m_nTime > 0)
        m_pTimer->start(int(ZtTimeScale::ms(m_nTime)));
    return true;
}

void Widget_Popup::setKindIcon(int kind)
{
    struct Look {
        const char* picture;
        const char* text;
        const char* title;
    };
    // Indexed by the message kind, so the order of the rows must follow the kind numbers 0 to 3.
    static const Look looks[] = {
        {"common/CustomDialog/failed", "color:#E43333;", "background-color:#E43333;"},
        {"common/CustomDialog/warning", "color:rgb(160,96,0);", "background-color:#D98A00;"},
        {"common/CustomDialog/information", "color:rgb(15,76,178);", "background-color:#004598;"},
        {"common/CustomDialog/success", "color:rgb(15,76,178);", "background-color:#004598;"},
    };
    // Out-of-range kinds take the nearest row: -1 uses row 0 and 7 uses row 3.
    const Look& l = looks[qBound(0, kind, 3)];
    m_pIconLabel->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QLatin1String(l.picture), true)));
    m_pIconLabel->setProperty("kind", qBound(0, kind, 3));
    m_pMsgLabel->setStyleSheet(QLatin1String(l.text));
    m_pTitleBar->setStyleSheet(QLatin1String(l.title));
}

// Status 2 shows text 212 on the picture label, where a press calls openFile(); any other status
// shows text 211 as a plain message. m_text is not changed, so the press refers to the last
// setText().
void Widget_Popup::setpromptInfo(int status)
{
    if (status == 2) {
        m_pIconLabel->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("common/CustomDialog/success"), true)));
        m_pPicLabel->setText(LoadStringFromID(212));
        m_pPicLabel->show();
        m_pMsgLabel->hide();
    } else {
        m_pIconLabel->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("common/CustomDialog/failed"), true)));
        m_pMsgLabel->setTextFormat(Qt::PlainText);
        m_pMsgLabel->setText(LoadStringFromID(211));
        m_pMsgLabel->show();
        m_pPicLabel->hide();
    }
}

void Widget_Popup::openFolder(const QString& link)
{
    QString path = link;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    revealFileInFolder(path);
}

void Widget_Popup::openFile()
{
    QString path = m_text;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    qCDebug(ztDebugLog) << "str = " << QStringLiteral("file:///") + path;
    // Only kind 1 opens its file; for the other kinds a press does nothing further.
    if (m_nKind == 1)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void Widget_Popup::closeResponse()
{
    // A close by the title bar can come while the countdown runs; stopping it prevents a second
    // HideWidget for the same message.
    m_pTimer->stop();
    hide();
    emit HideWidget();
}

void Widget_Popup::enterEvent(QEvent* event)
{
    m_pTimer->stop();
    QDialog::enterEvent(event);
}

void Widget_Popup::leaveEvent(QEvent* event)
{
    // Leaving starts the full display time again, not the rest of it: with 3000 ms, a pop-up left
    // after a long look stays another 3000 ms before scaling.
    if (m_nTime > 0)
        m_pTimer->start(int(ZtTimeScale::ms(m_nTime)));
    QDialog::leaveEvent(event);
}
