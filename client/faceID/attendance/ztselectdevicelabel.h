// The attendance board's device name field: a click opens the list of online
// face devices with face groups; the device picked, remembered or first is
// announced. The label's text is the board's to write.
#pragma once

#include <QLabel>
#include <QPointer>

#include "deviceiteminfo.h"

class QAction;
class ztPopMenuWidget;

class ztSelectDeviceLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ztSelectDeviceLabel(QWidget* parent);

    void init();
    // Announces the remembered device, else the list's first, else none.
    void setFirstDevice();

    ztPopMenuWidget* menu() const { return m_pMenu; }
    DeviceIteminfo* curDevice() const { return m_pCurDevice; }

signals:
    void setCurDevice(DeviceIteminfo* device);
    void setCurDevStatus();

public slots:
    void actionTriggered();
    void updataDevLogin();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void fillList();

    ztPopMenuWidget* m_pMenu = nullptr;
    // Not owned: a device deleted meanwhile reads as none.
    QPointer<DeviceIteminfo> m_pCurDevice;
};
