// The alarm status bar, the alarm dock's title: the alarm and event pages, clear, sound, pop-up,
// hide, maximise and restore buttons and their signals.
#pragma once

#include <QFrame>

class QLabel;
class QToolButton;
class SSToolButton;

class Widget_StatusBar : public QFrame
{
    Q_OBJECT
public:
    // autoHide: the panel may hide by itself; collapsed: start with the
    // panel hidden.
    Widget_StatusBar(bool autoHide, bool collapsed, QWidget* parent = nullptr);

    void setButtonVisiable(bool visible);
    void setPopVisiable(bool visible);
    bool isHide() const { return m_bHide; }
    bool buttonsVisible() const { return m_bButtonsVisible; }
    bool popupSwitchVisible() const;
    bool soundOn() const { return m_bSound; }
    bool smartPlayback() const { return m_bSmartPlayback; }

    // Set while the alarm panel is shown as a page tab.
    bool m_bMaximised = false;

    // A lasting notice of local recording (every save folder full); empty hides it.
    void setRecordNotice(const QString& text);
    // The left edge of the buttons at the right end, in the bar's own
    // coordinates (its width when none shows).
    int buttonsLeft() const;
    QLabel* recordNotice() const { return m_pLabRecordNotice; }

    SSToolButton* alarmButton() const { return m_pBtnAlarm; }
    SSToolButton* eventButton() const { return m_pBtnEvent; }
    SSToolButton* clearButton() const { return m_pBtnClear; }
    SSToolButton* soundButton() const { return m_pBtnSound; }
    SSToolButton* popupButton() const { return m_pBtnPopup; }
    SSToolButton* hideButton() const { return m_pBtnHide; }
    SSToolButton* maxButton() const { return m_pBtnMax; }
    SSToolButton* restoreButton() const { return m_pBtnRestore; }

signals:
    void AlarmClicked();
    void EventClicked();
    void HideClicked(bool collapse);
    void MaxClicked();
    void ClearClicked();
    void AlarmSoundClicked(bool on);
    void AlarmPopupClicked(bool on);
    void RestoreClicked();

public slots:
    void setAutoHide(bool hide);
    void smartPalyBackResp(bool on) { m_bSmartPlayback = on; }
    void btnAlarmClicked();
    void btnMaxClicked();
    void btnAlarmSoundClicked();

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    SSToolButton* makeButton();
    // Alarm, Maximise and Collapse wait while a smart search runs.
    bool refusedDuringSmartSearch();
    void setSoundPicture();
    void setStatePictures();

    bool m_bAutoHide = false;
    bool m_bHide = true;
    bool m_bButtonsVisible = true;
    bool m_bSound = false;
    bool m_bPopup = false;
    bool m_bSmartPlayback = false;
    QLabel* m_pLabTitle = nullptr;
    QLabel* m_pLabRecordNotice = nullptr;
    SSToolButton* m_pBtnAlarm = nullptr;
    SSToolButton* m_pBtnEvent = nullptr;
    SSToolButton* m_pBtnClear = nullptr;
    SSToolButton* m_pBtnSound = nullptr;
    SSToolButton* m_pBtnPopup = nullptr;
    SSToolButton* m_pBtnHide = nullptr;
    SSToolButton* m_pBtnMax = nullptr;
    SSToolButton* m_pBtnRestore = nullptr;
};
