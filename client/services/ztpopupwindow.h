// The window the message service shows its messages in. The shell's pop-up
// window implements it; the service gets one from the shell host on its
// first message and keeps it.
#pragma once

class QString;
class QWidget;

class ZTPopupWindow
{
public:
    virtual ~ZTPopupWindow() = default;

    virtual QWidget* widget() = 0;
    virtual void initPopup(int displayTimeMs, bool flag, int titleStyle) = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual void setCustomstyle(bool success, bool flag2) = 0;
    // false when the text is refused (a missing file).
    virtual bool setText(const QString& text, int kind) = 0;
    virtual void setpromptInfo(int status) = 0;
    // The icon and colours of a message kind (Model_MsgHelper::Kind).
    virtual void setKindIcon(int kind) = 0;
};
