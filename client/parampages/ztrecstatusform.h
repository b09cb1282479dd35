// The record status of every channel as a read-only table: recording or
// not, with audio, frame rate, bit rate, resolution and stream.
#pragma once

#include <QJsonArray>
#include <QPointer>
#include <QWidget>

#include "deviceiteminfo.h"

class QLabel;
class QPushButton;
class QTableWidget;
class WaitingDialog;

class ZtRecStatusForm : public QWidget
{
    Q_OBJECT
public:
    ZtRecStatusForm(DeviceIteminfo* device, QWidget* parent);
    ~ZtRecStatusForm() override;
    void reload();
    bool isBusy() const { return m_pending != 0; }

signals:
    void requestFinished();

protected:
    bool event(QEvent* e) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void busy(bool on);

    QPointer<DeviceIteminfo> m_pDevice;
    QTableWidget* m_pTable = nullptr;
    QPushButton* m_pRefresh = nullptr;
    QLabel* m_pMessage = nullptr;
    WaitingDialog* m_pWait = nullptr;
    int m_pending = 0;
    int m_nextTag = 1;
};
