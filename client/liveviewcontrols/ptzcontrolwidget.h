// The full PTZ panel of the live page (least form until the PTZ panel is
// built: the signals the page relays and the settings the page gives it,
// kept as given).
#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QWidget>

class PTZControlWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PTZControlWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    void setAFDisable(bool disable) { m_bAFDisabled = disable; }
    void setModeHide(bool hide) { m_bModeHidden = hide; }
    void setUtcHide(bool hide) { m_bUtcHidden = hide; }
    void setIpcMinInterval(bool ipc) { m_bIpcInterval = ipc; }
    void SetAllCruise(const QMap<int, int>& dwell) { m_cruise = dwell; }
    void analyPTZData(const QJsonObject& range) { m_range = range; }
    void setCHPTZ(const QJsonObject& modes) { m_modes = modes; }

    // The enabled mark the page sets together with the enabled state.
    bool m_bPtzEnable = false;
    bool m_bAFDisabled = false;
    bool m_bModeHidden = false;
    bool m_bUtcHidden = false;
    bool m_bIpcInterval = false;
    QMap<int, int> m_cruise;
    QJsonObject m_range;
    QJsonObject m_modes;

signals:
    void ptzNormalCtrl(int code, bool start, int speed, QString command);
    void ptzPresetCtrlReq(int row, int operation, int dwell, int speed);
    void ptzCruiseCtrl(int dwell, bool start, int speed);
    void setPtzUtcProtocol(int code, QString protocol);
    void setPTZconSig(QString command);
    void setPTZJsonData(int focusMode, int powerMode, int tdnaf);
};
