// The human and vehicle statistics tab: how many objects of the picked
// types the checked channels of one AI device counted in each slot of a
// day, week, month, quarter or year ("/API/AI/ObjectStatistics/Get",
// index 7), in a bar chart, exported to a workbook.
#pragma once

#include "ztstatisticstab.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class ZtTreeView;
class ztIntelligentWidget;
class ztTreeModelProxy;

class ZtBucketAxis;
class ZtCountAxis;
namespace QtCharts {
class QChart;
class QChartView;
class QValueAxis;
} // namespace QtCharts

class ztDataAnalysisHumanVehicle : public ztStatisticsTab
{
    Q_OBJECT
public:
    explicit ztDataAnalysisHumanVehicle(QWidget* parent = nullptr);
    ~ztDataAnalysisHumanVehicle() override;

    DeviceIteminfo* selectedDevice() const;
    const QList<qint64>& counts() const { return m_counts; }
    const QStringList& slotLabels() const { return m_labels; }
    const QMap<QString, qint64>& types() const { return m_types; }
    ztIntelligentWidget* typeList() const { return m_pTypes; }
    QtCharts::QChart* chart() const { return m_pChart; }
    // Writes the counts shown to the workbook the chosen name gives; false
    // (and the failure text) when it cannot be saved.
    bool exportTo(const QString& chosen);
    // Forgets the connected device and clears the tree's selection.
    void setCurDevice();

public slots:
    void VehicleSearchRes();
    void OnFaceBtnIntelligent();
    void getIntelligentType(QMap<QString, qint64> types);
    void OnExportVehicle();

protected:
    void readReply(int index, const QJsonObject& reply) override;

private:
    void onFilter();
    void analyzeHumanAndVehicleinfo(const QJsonObject& reply);

    QLineEdit* m_pFilter = nullptr;
    ZtTreeView* m_pTree = nullptr;
    QComboBox* m_pKind = nullptr;
    QPushButton* m_pTypeBtn = nullptr;
    QDateTimeEdit* m_pDate = nullptr;
    QPushButton* m_pSearchBtn = nullptr;
    QPushButton* m_pExportBtn = nullptr;
    QtCharts::QChartView* m_pChartView = nullptr;
    QtCharts::QChart* m_pChart = nullptr;
    ZtBucketAxis* m_pAxisX = nullptr;
    ZtCountAxis* m_pAxisY = nullptr;
    ztIntelligentWidget* m_pTypes = nullptr;

    QList<qint64> m_counts;
    QMap<QString, qint64> m_types;
    int m_kind = 0;
    QStringList m_labels;
    QDateTime m_begin;
    QPointer<DeviceIteminfo> m_pSelectedDevice;
    QString m_deviceName;
};
