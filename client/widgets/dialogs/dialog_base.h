// The frameless dialog frame around one content widget: a Dialog_TitleBar
// above the content, sized to the content, ending with the result the content
// reports (see Widget_DialogBase). The title bar's close button, the Escape
// key and a window-manager close all end it as cancelled (-1), never with the
// confirmed result 0; while the content has disabled closing they do nothing.
//
// The frame bypasses the window manager (on X11 an override-redirect window,
// which gets the keyboard only when activated), so a frame that takes input
// activates itself when shown.
#pragma once

#include "widget_dialogbase.h"

#include <QDialog>
#include <QRect>

class Dialog_TitleBar;
class QTimer;
class QVBoxLayout;

class Dialog_Base : public QDialog
{
    Q_OBJECT
public:
    // counted: the frame takes part in m_wincount while it lives (the alarm
    // video pop-up opens only while no counted frame exists).
    Dialog_Base(QWidget* content, const QString& title, QWidget* parent, bool counted, int styleIndex);
    explicit Dialog_Base(QWidget* parent);
    ~Dialog_Base() override;

    QWidget* getMainWidget() const { return m_pContent; }
    Dialog_TitleBar* getDialogTitle() const { return m_pTitleBar; }
    void setDialogTitle(const QString& title);
    void setTitleIcon(const QString& name);
    void hideBtnInfo();
    void setCloseEnabled(bool visible);
    void setMaxOrMinEnable(bool enable);
    void SetMaxWidget();
    void setWindowStaysOnTopHint(bool onTop);
    // Shows a frame that comes up on its own (the alarm pop-up): it takes
    // neither the keyboard nor the activation, and for its first moment on
    // screen presses go through it to what lies beneath, so a click aimed
    // at the page under the pointer is not caught. Nothing when shown.
    void showPassive();
    static constexpr int kPassThroughMs = 600;

    // The object reported with result 1; not owned.
    QObject* m_resultObject = nullptr;
    QRect m_normalGeometry;
    static int m_wincount;

public slots:
    void doneResponse(ResultType code, QObject* object);
    void closeDialog();
    void closeDialog(int result);
    void MoveWindow(QPoint delta);
    void maxOrRestoredRespone(bool maximised);
    void OnChangeDialogSize(int preset);
    // Escape and a close request: cancelled (-1), unless closing is disabled.
    void reject() override;

signals:
    void sendCloseReq();
    void sendSizechangeSig(int width, int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(int styleIndex);
    bool takesInput() const;

    bool m_bCounted = false;
    QWidget* m_pContent = nullptr;
    QTimer* m_pPassThrough = nullptr;
    // The keyboard is asked for once the frame is on screen: asked for
    // before, the request waits for the frame's map and then finds it gone
    // when the frame was answered meanwhile (an X error on the console).
    bool m_bActivateWhenExposed = false;
    Dialog_TitleBar* m_pTitleBar = nullptr;
    QVBoxLayout* m_pMainLayout = nullptr;
    QVBoxLayout* m_pContentLayout = nullptr;
};
