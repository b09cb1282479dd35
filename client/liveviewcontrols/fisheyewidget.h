// The large modal view of one fisheye channel: a stream of its own, the
// display-mode panel, mouse gestures that steer the dewarped views, and
// sound. The player dewarps; the dialog only hands the chosen layout and
// the gestures to its stream through the device facade.
#pragma once

#include "btnstatus.h"
#include "widget_dialogbase.h"
#include "ztfisheyemodewidget.h"

#include <QPoint>

class devBase;
class PTZControlWidget;
class QLabel;
class QTimer;
class SSToolButton;
class ztChannelData;

class FisheyeWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    // A relayed device of the maker's own P2P service may be watched this long.
    static constexpr int kRelayLimitMs = 300000;

    explicit FisheyeWidget(ztChannelData* channel, QWidget* parent = nullptr);
    ~FisheyeWidget() override;

    void stopPreview();
    void getBtnStatus(btnStatus_s& status) const;
    void setBtnStatus(const btnStatus_s& status);

    void* streamHandle() const { return m_hStream; }
    ZTFisheyeModeWidget* modeWidget() const { return m_pFisheyeWidget; }
    QWidget* videoArea() const { return m_pVideoWidget; }
    bool soundOn() const { return m_bSound; }
    // Whether the device is reached over the relay by a P2P id of the kind
    // whose viewing time is limited.
    static bool relayLimited(const QString& p2pId, int relayMode);

public slots:
    void setFisheyeModeRsp(FISHEYE_COMB_TYPE_E mode);
    void openOrCloseSound();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateWidget();
    void CreateLayout();
    void startPreview();
    void onRelayLimit();
    void setSoundImage(bool on);

    PTZControlWidget* m_pPtzWidget = nullptr;
    ZTFisheyeModeWidget* m_pFisheyeWidget = nullptr;
    QWidget* m_pVideoWidget = nullptr;
    QLabel* m_pLabInfo = nullptr;
    SSToolButton* m_pBtnSound = nullptr;

    devBase* m_pDev = nullptr;
    void* m_hStream = nullptr;
    ztChannelData* m_pChannel = nullptr;
    QPoint m_pressPos;
    QPoint m_lastPos;
    bool m_bSound = false;
    QTimer* m_pRelayTimer = nullptr;
};
