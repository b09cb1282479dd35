// The cross-counting statistics tab: line-crossing counts of one channel
// per period of a day, week, month or year, shown in a table and exported
// to a workbook. A search asks the device first whether the channel counts
// crossings ("/API/AI/CCStatistics/Get", index 4), then for the report
// ("/Set", index 3).
#pragma once

#include "ztchanneldata.h"
#include "ztstatisticstab.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QLineEdit;

class ZtBucketAxis;
class ZtCountAxis;
namespace QtCharts {
class QChart;
class QChartView;
class QValueAxis;
} // namespace QtCharts
class QDateTimeEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class ZtTreeView;
class ztTreeModelProxy;

class ztDataAnalysisCross : public ztStatisticsTab
{
    Q_OBJECT
public:
    explicit ztDataAnalysisCross(QWidget* parent = nullptr);

    ztChannelData* currentChannel() const { return m_pChannel; }
    const QList<qint64>& counts() const { return m_counts; }
    const QStringList& periodLabels() const { return m_labels; }
    QtCharts::QChart* chart() const { return m_pChart; }
    // Writes the shown report to the workbook the chosen name gives; false
    // (and the failure text) when it cannot be saved.
    bool exportTo(const QString& chosen);

public slots:
    void onSreachClicked();
    void OnBtnExportClick();
    void onCrossChannel(ztChannelData* channel, bool checked);

protected:
    void readReply(int index, const QJsonObject& reply) override;

private:
    void analyzeSuport(const QJsonObject& reply);
    void analyzeCross(const QJsonObject& reply);
    void getCCInfo();
    void settablemodel();
    void setHistogram();
    void showReport(bool shown);
    QString periodText(int i, bool forExport) const;

    ZtTreeView* m_pGrpTree = nullptr;
    QComboBox* m_pReportKind = nullptr;
    QComboBox* m_pDetection = nullptr;
    QComboBox* m_pCross = nullptr;
    QDateTimeEdit* m_pDate = nullptr;
    QPushButton* m_pSearchBtn = nullptr;
    QPushButton* m_pExportBtn = nullptr;
    QTableView* m_pTableView = nullptr;
    QStandardItemModel* m_pModel = nullptr;

    QPointer<ztChannelData> m_pChannel;
    QLineEdit* m_pFilter = nullptr;
    QComboBox* m_pChartKind = nullptr;
    QtCharts::QChartView* m_pChartView = nullptr;
    QtCharts::QChart* m_pChart = nullptr;
    ZtBucketAxis* m_pAxisX = nullptr;
    ZtCountAxis* m_pAxisY = nullptr;
    QList<qint64> m_counts;
    QStringList m_labels;
    // What the shown report was asked for: labels, table and export name
    // that period whatever the controls show now.
    int m_reportKind = 0;
    int m_crossKind = 0;
    QDate m_reportDate;
    QString m_requestKey;
    int m_requestChannel = 0;
};
