/*
 * Logs and remembers a message, then shows it in one shared label if a QApplication is running. A
 * passing message starts a single-shot timer that hides the label, and a notice stops that timer
 * so an earlier message cannot take the notice away.
 */
#include "model_msghelper.h"

#include "model_servicelocator.h"

#include <QApplication>
#include <QScreen>
#include <QLabel>
#include <QTimer>
#include <QtDebug>

Model_MsgHelper::Model_MsgHelper(QObject* parent) : QObject(parent)
{
    m_pTimer = new QTimer(this);
    m_pTimer->setSingleShot(true);
    connect(m_pTimer, &QTimer::timeout, this, [this] {
        if (m_pWindow)
            m_pWindow->hide();
    });
}

Model_MsgHelper::~Model_MsgHelper()
{
    // The label has no parent, so it is deleted here; the QPointer is null if it was not made or
    // is already gone.
    delete m_pWindow;
}

QLabel* Model_MsgHelper::window(bool notice)
{
    if (!m_pWindow) {
        m_pWindow = new QLabel;
        m_pWindow->setObjectName(QStringLiteral("Widget_Popup"));
        m_pWindow->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                  | Qt::BypassWindowManagerHint);
        m_pWindow->setAlignment(Qt::AlignCenter);
        m_pWindow->setWordWrap(true);
        m_pWindow->setTextFormat(Qt::PlainText);
        m_pWindow->setMargin(12);
    }
    if (notice)
        m_pWindow->setFixedSize(400, 200);
    else
        m_pWindow->setFixedSize(300, 100);
    return m_pWindow;
}

Model_MsgHelper& Model_MsgHelper::operator<<(const QString& text)
{
    qInfo() << "pop-up:" << text;
    m_lastText = text;
    // Without a widgets application no QLabel may be created, so the text is just logged and kept.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *this;
    QLabel* w = window(false);
    w->setText(text);
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is left + width - 1, hence the + 1: on a 1920 wide area the 300 wide label
    // starts at 1620.
    w->move(avail.right() - w->width() + 1, avail.bottom() - w->height() + 1);
    w->show();
    w->raise();
    m_pTimer->start(3000);
    return *this;
}

void Model_MsgHelper::NoticeInfo(const QString& title, const QString& text, int status, int)
{
    qInfo() << "notice:" << title << text << "status:" << status;
    m_lastText = text;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    m_pTimer->stop();
    QLabel* w = window(true);
    w->setText(title.isEmpty() ? text : title + QLatin1Char('\n') + text);
    w->show();
    w->raise();
}

Model_MsgHelper& Msg()
{
    return *Model_ServiceLocator::getMsgHelper();
}
