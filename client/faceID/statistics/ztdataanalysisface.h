// The face statistics tab: recognised faces of the checked channels of one
// AI device over a day, week, month, quarter or year, counted per period
// slot (bar chart) and per face group (pie chart with its legend), and
// exported to a workbook. A search asks the device to count the records
// ("/API/AI/FaceStatistics/Search", index 5), then for all of them ("/Get",
// index 6).
#pragma once

#include "ztstatisticstab.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QLabel;
class FaceOperateObj;
class QPushButton;
class ZtTreeView;
class ztTreeModelProxy;

class ZtBucketAxis;
class ZtCountAxis;
namespace QtCharts {
class QChart;
class QChartView;
class QValueAxis;
} // namespace QtCharts

class ztDataAnalysisFace : public ztStatisticsTab
{
    Q_OBJECT
public:
    explicit ztDataAnalysisFace(QWidget* parent = nullptr);
    ~ztDataAnalysisFace() override;

    DeviceIteminfo* selectedDevice() const;
    const QStringList& slotLabels() const { return m_labels; }
    const QList<int>& slotCounts() const { return m_slotCounts; }
    const QMap<int, int>& groupTotals() const { return m_groupTotals; }
    int recordCount() const { return m_recordCount; }
    // Records asked for in one request: well under the device reader's cap
    // (a record is some 40 bytes of JSON).
    void setRecordsPerRequest(int n) { m_recordsPerRequest = qMax(1, n); }
    QList<qint64> selectedGroups() const { return m_selectedGroups; }
    QListWidget* groupList() const { return m_pGroupList; }
    QLabel* groupTitle() const { return m_pGroupTitle; }
    QtCharts::QChart* barChart() const { return m_pBarChart; }
    QtCharts::QChart* pieChart() const { return m_pPieChart; }
    // Writes the shown statistics to the workbook the chosen name gives;
    // false (and the failure text) when it cannot be saved.
    bool exportTo(const QString& chosen);
    // Forgets the request device and clears the tree's face selection.
    void setCurDevice();

public slots:
    void FaceSearchRes();
    void OnFaceBtnGroup();
    void OnExportFacePie();
    void getFaceGroupId(const QList<QListWidgetItem*>& items);
    void delFaceDevByIDRes(quint64 deviceId);
    void updateFaceGrpInfo(quint64 deviceId);

protected:
    void readReply(int index, const QJsonObject& reply) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onDeviceChanged(DeviceIteminfo* device);
    void onFilter();
    void onGroupRefresh();
    void analyzeFaceSearch(const QJsonObject& reply);
    void GetFaceStatisticsInfo(int start);
    void analyzeFaceStatisticsInfo(const QJsonObject& reply);
    void DrawPieRes();
    void showResult(bool shown);
    // keepChecks: the groups picked stay picked (by id, whatever their names).
    void fillGroupList(DeviceIteminfo* device, bool keepChecks = false);
    QString groupName(int id) const;

    QLineEdit* m_pFilter = nullptr;
    ZtTreeView* m_pTree = nullptr;
    QComboBox* m_pKind = nullptr;
    QPushButton* m_pGroupBtn = nullptr;
    QDateTimeEdit* m_pDate = nullptr;
    QPushButton* m_pSearchBtn = nullptr;
    QPushButton* m_pExportBtn = nullptr;
    QtCharts::QChartView* m_pBarView = nullptr;
    QtCharts::QChartView* m_pPieView = nullptr;
    QtCharts::QChart* m_pBarChart = nullptr;
    QtCharts::QChart* m_pPieChart = nullptr;
    ZtBucketAxis* m_pAxisX = nullptr;
    ZtCountAxis* m_pAxisY = nullptr;
    QListWidget* m_pPieList = nullptr;
    // The face groups to pick from: a pop-up list whose checks stay while
    // the device (by name) stays the same.
    QWidget* m_pGroupPopup = nullptr;
    QLabel* m_pGroupTitle = nullptr;
    QPointer<FaceOperateObj> m_pHub;
    QListWidget* m_pGroupList = nullptr;
    QString m_groupDeviceName;

    QList<QColor> m_colours;
    QPointer<DeviceIteminfo> m_pSelectedDevice;
    int m_kind = 0;
    QDateTime m_begin;
    QStringList m_labels;
    QList<int> m_slotCounts;
    QList<QMap<int, int>> m_slotGroupCounts;
    QMap<int, int> m_groupTotals;
    int m_recordCount = 0;
    int m_searchTotal = 0; // what the search found
    int m_fetched = 0;     // records read of it so far
    int m_recordsPerRequest = 50000;
    QList<qint64> m_selectedGroups;
    // The groups were asked for by a search (not by the refresh button).
    bool m_groupsForSearch = false;
};
