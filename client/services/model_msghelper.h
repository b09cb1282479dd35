// The pop-up message service: `Msg().error(text)` (or warning, info,
// success) shows the text for 3000 ms with the icon of its kind in one
// shared pop-up window at the bottom right of the desktop, replacing the
// message on screen; a message while a dialog is active shows over that
// dialog. There is no kind-less form: each call site says whether it
// reports a failure, a "not now" or a success. Typed messages show a saved file as a link that
// reveals it; NoticeInfo shows a larger notice that stays until it is
// closed. Every shown message is also written as a debug line and
// announced by messageShown.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class Widget_Popup;
class ZTPopupWindow;

class Model_MsgHelper : public QObject
{
    Q_OBJECT
public:
    explicit Model_MsgHelper(QObject* parent = nullptr);
    ~Model_MsgHelper() override;

    // type 0 plain, 1 picture file, 2 record file, 3 document file, 4 picture
    // file (titled as a document).
    void Popup(const QString& text, int type, bool success, bool flag, int displayTimeMs, bool flag2);
    void setMsg(const QString& text, int success, bool flag2);
    void Popinfo(const QString& text, int kind);
    // status 2 is success, any other value failure.
    void NoticeInfo(const QString& title, const QString& text, int status, int flag);

    // A plain message shown for 3000 ms (or the time given) with the icon and
    // colours of its kind: a refusal or failed check is an error, a "not now"
    // a warning.
    enum class Kind { Error, Warning, Information, Success };
    void show(const QString& text, Kind kind, int displayTimeMs = 3000);
    Model_MsgHelper& error(const QString& text) { show(text, Kind::Error); return *this; }
    Model_MsgHelper& warning(const QString& text) { show(text, Kind::Warning); return *this; }
    Model_MsgHelper& info(const QString& text) { show(text, Kind::Information); return *this; }
    Model_MsgHelper& success(const QString& text) { show(text, Kind::Success); return *this; }
    // The result of an operation: done as a success, failed as an error.
    Model_MsgHelper& outcome(bool ok, const QString& done, const QString& failed)
    {
        return ok ? success(done) : error(failed);
    }

    QString lastText() const { return m_lastText; }
    // The shared window, null before the first message (or after a refused
    // one). W is the shell's window class, known where its header is included.
    template <class W = Widget_Popup>
    W* popup() const
    {
        return qobject_cast<W*>(popupWidget());
    }
    QWidget* popupWidget() const;

signals:
    void showFaceAlarm();
    // A message went on screen (kind as setText takes it).
    void messageShown(const QString& title, const QString& text, int kind);

public slots:
    void supportFaceAlarmResp() { emit showFaceAlarm(); }

private:
    // Null without a shell host that makes windows.
    ZTPopupWindow* window();
    void dropWindow();
    void toastSize();
    void place();

    QPointer<QWidget> m_pPopup;
    ZTPopupWindow* m_pWindow = nullptr;
    QString m_lastText;
    bool m_bNoticeSize = false;
};

// The one service (created on first use).
Model_MsgHelper& Msg();
