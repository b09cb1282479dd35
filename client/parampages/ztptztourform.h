// The cruise tours of one PTZ channel: a channel and one of its eight tours
// chosen, the tour's 32 points (preset, speed, dwell time) in a table. The
// device reads and saves the tours one channel at a time.
#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include "deviceiteminfo.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class WaitingDialog;

class ZtPtzTourForm : public QWidget
{
    Q_OBJECT
public:
    ZtPtzTourForm(DeviceIteminfo* device, QWidget* parent);
    ~ZtPtzTourForm() override;
    void reload();
    void save();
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
    void showTour(int tour);
    void takeTour();

    QPointer<DeviceIteminfo> m_pDevice;
    QComboBox* m_pChannel = nullptr;
    QComboBox* m_pTour = nullptr;
    QTableWidget* m_pTable = nullptr;
    QPushButton* m_pSave = nullptr;
    QLabel* m_pMessage = nullptr;
    WaitingDialog* m_pWait = nullptr;
    QJsonObject m_record; // the channel's tours as read, with the edits taken
    int m_readChannel = -1;
    int m_shownTour = -1;
    int m_pending = 0;
    bool m_saving = false;
    int m_nextTag = 1;
};
