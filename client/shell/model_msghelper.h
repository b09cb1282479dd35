// The pop-up message service (least form until the pop-up messages are
// built): `Msg() << text` shows the text for 3000 ms in one shared frameless
// window at the bottom right of the desktop, replacing the one on screen;
// NoticeInfo shows a larger notice that stays until it is closed. Every
// message is also written to the diagnostic log.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QTimer;

class Model_MsgHelper : public QObject
{
    Q_OBJECT
public:
    explicit Model_MsgHelper(QObject* parent = nullptr);
    ~Model_MsgHelper() override;

    Model_MsgHelper& operator<<(const QString& text);
    // status 2 is success, any other value failure.
    void NoticeInfo(const QString& title, const QString& text, int status, int flag);

    QString lastText() const { return m_lastText; }

private:
    QLabel* window(bool notice);

    QPointer<QLabel> m_pWindow;
    QTimer* m_pTimer = nullptr;
    QString m_lastText;
};

// The one service (created with the registry's user services).
Model_MsgHelper& Msg();
