// The device's own log: a time range and a log type searched on the device,
// the entries it found in a read-only table.
#pragma once

#include <QPointer>
#include <QWidget>

#include "deviceiteminfo.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class WaitingDialog;

class ZtDevLogForm : public QWidget
{
    Q_OBJECT
public:
    ZtDevLogForm(DeviceIteminfo* device, QWidget* parent);
    ~ZtDevLogForm() override;
    void search();
    bool isBusy() const { return m_pending != 0; }
    // The search condition of the range and type chosen.
    QString condition() const;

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
    QDateTimeEdit* m_pFrom = nullptr;
    QDateTimeEdit* m_pTo = nullptr;
    QComboBox* m_pType = nullptr;
    QPushButton* m_pSearch = nullptr;
    QTableWidget* m_pTable = nullptr;
    QLabel* m_pMessage = nullptr;
    WaitingDialog* m_pWait = nullptr;
    int m_pending = 0;
    int m_nextTag = 1;
};
