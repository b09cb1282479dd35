// The heat-map statistics tab: for one checked channel, a space heat map
// (the scene with its heat grid, in the viewer) or a time heat map (a count
// per period of a day, week, month or year in a bar chart, exported to a
// workbook). A search asks whether the channel offers heat maps
// ("/API/AI/HeatMapStatistics/Get", index 2), then for the map ("/Set",
// index 1).
#pragma once

#include "ztchanneldata.h"
#include "ztstatisticstab.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class ZtTreeView;
class ztHeatMapViewer;
class ztTreeModelProxy;

class ZtBucketAxis;
class ZtCountAxis;
namespace QtCharts {
class QChart;
class QChartView;
class QValueAxis;
} // namespace QtCharts

class ztDataAnalysisHeatMap : public ztStatisticsTab
{
    Q_OBJECT
public:
    explicit ztDataAnalysisHeatMap(QWidget* parent = nullptr);
    ~ztDataAnalysisHeatMap() override;

    ztChannelData* currentChannel() const { return m_pChannel; }
    const QList<qint64>& counts() const { return m_counts; }
    const QStringList& periodLabels() const { return m_labels; }
    ztHeatMapViewer* viewer() const { return m_pViewer; }
    QtCharts::QChart* chart() const { return m_pChart; }
    // Writes the time heat map shown to the workbook the chosen name gives;
    // false (and the failure text) when it cannot be saved.
    bool exportTo(const QString& chosen);

public slots:
    void SearchHeatMap();
    void OnBtnExportClick();
    void curHeatTypeChange(int index);
    void heatMapTimeChange(int kind);
    void onTreeViewDoubleClicked(const QModelIndex& index);
    void onHeatMapChannel(ztChannelData* channel, bool checked);

protected:
    void readReply(int index, const QJsonObject& reply) override;
    void replyFailed(int index) override;

private:
    void onFilter();
    void showHours(bool shown);
    void analyzeSuport(const QJsonObject& reply);
    void getheatMapInfo();
    void analyzeHeatMap(const QJsonObject& reply);
    void setHistogram();
    QString periodText(int k) const;

    QLineEdit* m_pFilter = nullptr;
    ZtTreeView* m_pTree = nullptr;
    QComboBox* m_pReportKind = nullptr;
    QComboBox* m_pMapKind = nullptr;
    QComboBox* m_pDetection = nullptr;
    QDateTimeEdit* m_pDate = nullptr;
    QLabel* m_pStartLabel = nullptr;
    QLabel* m_pEndLabel = nullptr;
    QLineEdit* m_pStartHour = nullptr;
    QLineEdit* m_pEndHour = nullptr;
    QPushButton* m_pSearchBtn = nullptr;
    QStackedWidget* m_pStack = nullptr;
    QPushButton* m_pExportBtn = nullptr;
    QtCharts::QChartView* m_pChartView = nullptr;
    QtCharts::QChart* m_pChart = nullptr;
    ZtBucketAxis* m_pAxisX = nullptr;
    ZtCountAxis* m_pAxisY = nullptr;
    QTableView* m_pTable = nullptr;
    ztHeatMapViewer* m_pViewer = nullptr;

    QPointer<ztChannelData> m_pChannel;
    QStringList m_labels;
    QList<qint64> m_counts;
    // What the last query asked for: the chart, its labels and the export
    // name that period whatever the controls show now.
    int m_reportKind = 0;
    QDate m_reportDate;
};
