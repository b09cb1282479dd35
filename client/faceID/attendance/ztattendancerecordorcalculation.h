// One attendance report page in one of two modes: the record report (every
// snapshot a device matched to a library person in a date range, with a
// play button) or the calculation report (a row per person and day from the
// calculation model, with a details button). The persons come from the
// shared personnel model, which the report tab loads when the page asks.
//
// A search is one chain: the search request, then pages of at most 200
// matched snapshots without pictures, then the model is filled once. Only
// the reply to the step waited for counts; a short page lowers what is
// still to come by what arrived, an empty one ends the chain with what came.
#pragma once

#include "ztwaitbox.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

class DeviceIteminfo;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class SSToolButton;
class ZTAttendanceCalculationModel;
class ZTAttendanceDataModel;
class ZtCheckBoxHeaderView;
class ZTPersonData;
class ZTRecordCalculationDelegate;
class ZtDateTimeEdit;
class ZtXlsxDocument;

class ZTAttendanceRecordOrCalculation : public QWidget
{
    Q_OBJECT
public:
    explicit ZTAttendanceRecordOrCalculation(QWidget* parent = nullptr);
    ~ZTAttendanceRecordOrCalculation() override;

    void SetAttendancePage(bool isRecordPage);
    void quickSetCurDevice(DeviceIteminfo* device);

    void GetRecordSnapsBypage();
    void GetSnapFinished();

    // What the tab and the tests look at.
    bool isRecordPage() const { return m_isRecordPage; }
    DeviceIteminfo* currentDevice() const { return m_curDevice.data(); }
    ZTAttendanceDataModel* dataModel() const { return m_dataModel; }
    ZTAttendanceCalculationModel* calcModel() const { return m_calcModel; }
    ZtCheckBoxHeaderView* headView() const { return m_headView; }
    ZTRecordCalculationDelegate* delegate() const { return m_delegate; }
    const QMap<qint64, ZTPersonData*>& persons() const { return m_persons; }
    int openPlayers() const { return m_openPlayers; }
    bool isWaiting() const { return m_pWaitBox->isOpen(); }
    QTimer* watchdog() const { return m_pWaitBox->watchdog(); }

    QLabel* LabStartTime = nullptr;
    QLabel* labEndTime = nullptr;
    QLabel* labDataSource = nullptr;
    QLabel* labName = nullptr;
    ZtDateTimeEdit* StartDateTimeEdit = nullptr;
    ZtDateTimeEdit* EndDateTimeEdit = nullptr;
    QComboBox* comboBox = nullptr;
    QLineEdit* EditName = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnReport = nullptr;
    QPushButton* btnExport = nullptr;
    QTableView* AttendanceTable = nullptr;

signals:
    void updataCurModel(DeviceIteminfo* device);

public slots:
    void OnSearchAttendanceRecord();
    void updataDevLogin();
    void OnSwitchDevslot(int index);
    void RecordAnalysisRes(QJsonObject reply);
    void CalculatAnalysisRes(QJsonObject reply);
    void ParseRecord_SearchSnapedFaces(QJsonObject reply);
    void ParseRecord_GetSnapedFaces(QJsonObject reply);
    void parseCalculat_SearchSnapedFaces(QJsonObject reply);
    void PlayRecordVideo(int row);
    void DetailRecord(int row);
    void startWaitForDialg(QWidget* parent = nullptr);
    void stopWaitForDialg();
    // The two spreadsheets of the page.
    void exportRecords();
    void exportStatisticsReport();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Step { Idle, Search, Page };

    void CreateWidget();
    void Setup();
    void CreateConnect();
    void connectDevice(DeviceIteminfo* device);
    void disconnectDevice();
    void analyse(const QJsonObject& reply, const char* tag);
    QString tag() const { return m_isRecordPage ? QStringLiteral("Clock") : QStringLiteral("Calculat"); }
    QString nextMsgId(const char* step);
    void forgetDevice(quint64 id);

    ZTAttendanceDataModel* m_dataModel = nullptr;
    ZTAttendanceCalculationModel* m_calcModel = nullptr;
    ZtCheckBoxHeaderView* m_headView = nullptr;
    bool m_isRecordPage = true;
    QPointer<DeviceIteminfo> m_curDevice;
    QPointer<QObject> m_connectedHub;
    int m_remaining = 0;
    int m_received = 0;
    Step m_step = Step::Idle;
    // The MsgId of the one reply the chain waits for, numbered per request:
    // a late reply of a step given up on, or a second copy, matches nothing.
    int m_requestNo = 0;
    QString m_waitingFor;
    QList<QJsonObject> m_snapRecords;
    QMap<qint64, ZTPersonData*> m_persons;
    ZTRecordCalculationDelegate* m_delegate = nullptr;
    quint64 m_selDeviceId = 0;
    int m_openPlayers = 0;
    ZtWaitBox* m_pWaitBox = nullptr;
    QList<SSToolButton*> m_pagingButtons;
};
