// The popup in which the user picks which kinds of records a time line row
// shows: all, only the first kind, only the second kind, or none. It keeps
// its three boxes consistent and reports the choice per window.
#pragma once

#include <QFrame>

class QPushButton;
class ZtCheckBox;

class Widget_Playback_TimeCtrl_Popup_Menu : public QFrame
{
    Q_OBJECT
public:
    explicit Widget_Playback_TimeCtrl_Popup_Menu(QWidget* parent = nullptr);

    // value: -1 all kinds, 2 only the first, 1 only the second, 0 none.
    void setIndex(int window, int value);
    int windowIndex() const { return m_window; }

public slots:
    void stateChangedResponse(ZtCheckBox* box, int state);
    void confirm();
    void cancel();

signals:
    void RecTypeChanged(int window, int value);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void connectBoxes(bool on);

    int m_window = 0;
    ZtCheckBox* m_pAll = nullptr;
    ZtCheckBox* m_pFirst = nullptr;
    ZtCheckBox* m_pSecond = nullptr;
    QPushButton* m_pConfirm = nullptr;
    QPushButton* m_pCancel = nullptr;
};
