// The pan-tilt-zoom panel beside the live grid: the direction disc, zoom,
// focus and iris steps, speed, up to 255 presets with dwell times, the
// device's preset tour, three camera mode selectors, three one-shot buttons
// and the coaxial protocol selector. It never talks to a device: every
// operation leaves as a signal the live page turns into a request.
#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVector>
#include <QWidget>

class PTZPushButton;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableWidget;
class QToolButton;
class SSPushButton;
class ZTXPComboBox;
class QComboBox;

class PTZControlWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PTZControlWidget(QWidget* parent = nullptr);

    void setDisable(bool disable);
    void setAFDisable(bool disable);
    void setModeHide(bool show);
    void setUtcHide(bool show);
    void hideTabWiget();
    QTableWidget* getPresetTable() const { return m_presetTable; }
    void setIpcMinInterval(bool ipCamera);
    void analyPTZData(const QJsonObject& range);
    void setCHPTZ(const QJsonObject& modes);
    // Fills the table from a channel's presets (preset number to dwell
    // seconds), with the seconds and the set rows kept so that the presets
    // can be called, cleared and toured.
    void SetAllCruise(const QMap<int, int>& presets);
    void presetEditSuccess(int row);
    void presetDeleteSuccess(int row);
    void startCruise(bool running);
    void clearAllCruise();
    // The dwell seconds stored with a row (0 when none).
    int storedDwell(int row) const;
    // A widget of the form by its form name ("PTZZoomIn", "btn_restore"...):
    // several carry a style name as object name from start-up on.
    QWidget* formWidget(const QString& name) const { return m_form.value(name); }

    bool m_bPtzEnable = false;
    bool m_bUtcMode = false;
    QVector<int> m_CruiseCount;

signals:
    void ptzNormalCtrl(int code, bool start, int speed, QString command);
    void ptzPresetCtrlReq(int row, int operation, int dwell, int speed);
    void ptzCruiseCtrl(int dwell, bool start, int speed);
    void setPtzUtcProtocol(int code, QString protocol);
    void setPTZconSig(QString command);
    void setPTZJsonData(int focusMode, int powerMode, int tdnaf);

public slots:
    void presetSite();
    void presetCall();
    void presetClear();
    void CurisePlay();
    void CuriseStop();
    void comboBoxSlot(int index);
    void curProtocolChange(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void initTable();
    void onDisc(int code, bool start, QString name);
    void applyFocusRule(int focusMode);
    int speed() const;
    bool speedValid() const;
    // Ends the zoom, focus or iris step held down, once.
    void releaseHeldStep();

    PTZPushButton* m_disc = nullptr;
    QToolButton* m_sliderMinus = nullptr;
    QToolButton* m_sliderPlus = nullptr;
    QSlider* m_slider = nullptr;
    QPushButton* m_zoomOut = nullptr;
    QPushButton* m_picZoom = nullptr;
    QPushButton* m_zoomIn = nullptr;
    QPushButton* m_focusNear = nullptr;
    QPushButton* m_picFocus = nullptr;
    QPushButton* m_focusFar = nullptr;
    QPushButton* m_irisClose = nullptr;
    QPushButton* m_picIris = nullptr;
    QPushButton* m_irisOpen = nullptr;
    QPushButton* m_btnAutoFocus = nullptr;
    QPushButton* m_btnRestore = nullptr;
    QPushButton* m_btnRefresh = nullptr;
    QLabel* m_label4 = nullptr;
    QLabel* m_label5 = nullptr;
    QLabel* m_label6 = nullptr;
    ZTXPComboBox* m_comboBoxAFMode = nullptr;
    ZTXPComboBox* m_comboBoxPowerMode = nullptr;
    ZTXPComboBox* m_comboBoxTDNAF = nullptr;
    QWidget* m_presetArea = nullptr;
    QLabel* m_labUtcProtocol = nullptr;
    QComboBox* m_ComUtcProtocol = nullptr;
    QLabel* m_label = nullptr;
    SSPushButton* m_preset_set = nullptr;
    SSPushButton* m_preset_delete = nullptr;
    SSPushButton* m_preset_call = nullptr;
    QLabel* m_label7 = nullptr;
    QSpinBox* m_intervals = nullptr;
    QLabel* m_label8 = nullptr;
    QLabel* m_label2 = nullptr;
    SSPushButton* m_patrol_play = nullptr;
    SSPushButton* m_patrol_stop = nullptr;
    QTableWidget* m_presetTable = nullptr;
    bool m_bModesEdition = false;
    QMap<QString, QWidget*> m_form;
    QWidget* m_heldStep = nullptr; // the step button whose start went out
    int m_heldCode = 0;
    QString m_heldCommand;
};
