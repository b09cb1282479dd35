// The lens panel of the live page: zoom and focus in steps and to a
// position, auto focus, restore, refresh and three lens modes, for a camera
// with a motorised lens. It never talks to a device: its commands leave
// through NewptzNormalCtrl; the page feeds it the range, refresh and
// progress answers (HTTP API) or the status reports (SDK), and after each
// movement over the HTTP API it polls the progress until the lens is free.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class ZTDevParamWrap;
class ZTXPComboBox;

class previewPTZ : public QWidget
{
    Q_OBJECT
public:
    explicit previewPTZ(QWidget* parent = nullptr);

    void setHttpConnect(bool http) { m_bHttp = http; }
    void setAFDisable(bool disable);
    void setmodeHide(bool show);
    void setLoginRsp(ZTDevParamWrap* wrap);
    void doRefresh();
    void setCHPTZ(const QJsonObject& modes);
    void analyPTZData(const QJsonObject& data);
    // The lens values the PTZ commands carry over the HTTP API.
    void getCurZoFo(int& zoomStep, int& zoomSlider, int& focusStep, int& focusSlider) const;
    // A failed answer: the polling ends, the controls are usable again.
    void httpError();
    // Progress polling with the tag, started when not running.
    void StartPost(const QString& tag);
    bool polling() const;
    // The poll interval (one second, over the time scale).
    static int pollIntervalMs();

    // The bound capability wrapper (not owned), the HTTP flag, the progress
    // tag.
    ZTDevParamWrap* m_pWrap = nullptr;
    bool m_bHttp = false;
    QString m_tag;
    // What reached the panel, for the diagnostics: the last object applied
    // and the answers and refreshes seen.
    QJsonObject m_range;
    int m_nApplied = 0;
    int m_nHttpErrors = 0;
    int m_nRefreshes = 0;

signals:
    void NewptzNormalCtrl(int code, bool start, int speed, QString command);
    void getPTZstat(QString command);
    void setPTZconSig(QString command);
    void setPTZJsonData(int focusMode, int powerMode, int tdnaf);

public slots:
    void on_m_HSZoStep_valueChanged(int value);
    void on_m_HSFoStep_valueChanged(int value);
    void updateButtonStatus(QJsonObject report);
    void comboBoxSlot(int index);
    void getPtzStat();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetButtonDiasbled(bool disable, bool focusModeEnabled);
    void setDisable(bool disable);
    void startPolling(const QString& tag);
    // The step a step button moves by: the value its selector shows.
    static int shownStep(const QComboBox* steps);

    QLabel* m_LabPTZSetting = nullptr;
    QLabel* m_LabZOOM = nullptr;
    QLabel* m_LabZoStep = nullptr;
    QComboBox* m_CBxZoStepNum = nullptr;
    QPushButton* m_pBtnZoStepRe = nullptr;
    QSlider* m_HSZoStep = nullptr;
    QPushButton* m_pBtnZoStepAdd = nullptr;
    QLabel* m_LabFOCUS = nullptr;
    QLabel* m_LabFoStep = nullptr;
    QComboBox* m_CBxFoStepNum = nullptr;
    QPushButton* m_pBtnFoStepRe = nullptr;
    QSlider* m_HSFoStep = nullptr;
    QPushButton* m_pBtnFoStepAdd = nullptr;
    QLabel* m_label4 = nullptr;
    QLabel* m_label5 = nullptr;
    QLabel* m_label6 = nullptr;
    ZTXPComboBox* m_comboBoxAFMode = nullptr;
    ZTXPComboBox* m_comboBoxPowerMode = nullptr;
    ZTXPComboBox* m_comboBoxTDNAF = nullptr;
    QPushButton* m_pBtnAutoFocus = nullptr;
    QPushButton* m_pBtnRestore = nullptr;
    QPushButton* m_pBtnRefresh = nullptr;
    QTimer* m_timer = nullptr;
    int m_nLastStep = 0;
    bool m_bModesEdition = false;
};
