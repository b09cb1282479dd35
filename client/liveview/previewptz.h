// The zoom and focus panel of HTTP cameras (least form until the lens panel
// is built: the signals the page relays and the settings the page gives it,
// kept as given).
#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>

class ZTDevParamWrap;

class previewPTZ : public QWidget
{
    Q_OBJECT
public:
    explicit previewPTZ(QWidget* parent = nullptr) : QWidget(parent) {}

    void setAFDisable(bool disable) { m_bAFDisabled = disable; }
    void setHttpConnect(bool http) { m_bHttp = http; }
    void setmodeHide(bool hide) { m_bModeHidden = hide; }
    void setLoginRsp(ZTDevParamWrap* wrap) { m_pWrap = wrap; }
    void doRefresh() { ++m_nRefreshes; }
    // The lens values the PTZ commands carry over the HTTP API.
    void getCurZoFo(int& zoomStep, int& zoomSlider, int& focusStep, int& focusSlider) const
    {
        zoomStep = m_zoomStep;
        zoomSlider = m_zoomSlider;
        focusStep = m_focusStep;
        focusSlider = m_focusSlider;
    }
    void setCHPTZ(const QJsonObject& modes) { m_modes = modes; }
    void analyPTZData(const QJsonObject& range)
    {
        m_range = range;
        ++m_nApplied;
    }
    // A failed lens answer: the progress polling ends.
    void httpError()
    {
        ++m_nHttpErrors;
        m_bPolling = false;
    }
    // Progress polling with the tag, started when not running.
    void StartPost(const QString& tag)
    {
        m_tag = tag;
        m_bPolling = true;
    }

    bool m_bAFDisabled = false;
    bool m_bHttp = false;
    bool m_bModeHidden = false;
    ZTDevParamWrap* m_pWrap = nullptr;
    int m_nRefreshes = 0;
    QJsonObject m_modes;
    QJsonObject m_range;
    int m_nApplied = 0;
    int m_nHttpErrors = 0;
    bool m_bPolling = false;
    QString m_tag;
    int m_zoomStep = 1, m_zoomSlider = 50, m_focusStep = 1, m_focusSlider = 50;

signals:
    void NewptzNormalCtrl(int code, bool start, int speed, QString command);
    void getPTZstat(QString command);
    void setPTZconSig(QString command);
    void setPTZJsonData(int focusMode, int powerMode, int tdnaf);
};
