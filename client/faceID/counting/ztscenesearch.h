// The scene statistics sub-page: enter, exit and stay counts of chosen
// channels or groups over a day, week, month or year, as three pies, a bar
// chart, a line chart and a table, and exported as a workbook.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include "deviceiteminfo.h"
#include "ztscenereplies.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class ZTXPComboBox;
class ZtDateTimeEdit;
class ztHollowPieChart;
class ZtBucketAxis;
class ZtCountAxis;

namespace QtCharts {
class QChart;
class QChartView;
class QValueAxis;
} // namespace QtCharts

class ztSceneSearch : public QWidget
{
    Q_OBJECT
public:
    explicit ztSceneSearch(QWidget* parent);

    void setCurDevice(DeviceIteminfo* device) { m_pCurDevice = device; }
    void analyseAppealobj(const QJsonObject& reply);
    void analyseSearchCCScenario(const QJsonObject& reply);
    // The search got no answer to read: nothing of the search before stays,
    // to be shown or exported under this one's dates.
    void searchFailed();
    // The average of value over buckets by the searched date and today.
    double setAverage(double value, int buckets) const;
    void setCurChart(int number);
    // read: per bucket, whether it could be read (empty: all were); one
    // that could not keeps its place, empty.
    void setCurChartData(QList<qint64> enter, QList<qint64> exit, QList<qint64> stay, QList<bool> read = {});
    QStringList getTypeTime(int buckets) const;
    // The buckets' start times as wall-clock readings (held in UTC);
    // invalid past the period's end.
    QList<QDateTime> bucketTimes(int buckets) const;
    // Whether a day's buckets are its elapsed hours (23 or 25 of them)
    // rather than 24 wall-clock hours.
    bool elapsedHours(int buckets) const;
    // The buckets an entry's averages divide by.
    int averagedBuckets(quint64 id) const;
    // 64-bit: counts of years run past 2^31.
    static void computeOrdinate(qint64 value, qint64& max, int& ticks);
    // Writes the shown buckets to the workbook at chosen (the export name
    // rule applied); false, with the failure pop-up, when it cannot.
    bool exportTo(const QString& chosen);

    QPointer<DeviceIteminfo> m_pCurDevice;
    QList<int> m_listChannel;
    QString m_strDate;
    QtCharts::QChart* m_pBarChart = nullptr;
    QtCharts::QChart* m_pLineChart = nullptr;
    QMap<quint64, QList<SceneBucket>> m_mapChannelNum;
    QMap<quint64, QList<SceneBucket>> m_mapGroupNum;
    QMap<quint64, int> m_bucketsRead; // per entry, the buckets that could be read
    ZtBucketAxis* m_pLineAxisX = nullptr;
    ZtCountAxis* m_pLineAxisY = nullptr;
    ZtBucketAxis* m_pBarAxisX = nullptr;
    ZtCountAxis* m_pBarAxisY = nullptr;
    QList<qint64> m_listEnter, m_listExit, m_listStay;
    QList<bool> m_listRead;
    int m_nBucketCount = 0;
    // The report kind of the last search (0 day, 1 week, 2 month, 3 year;
    // -1 before any): buckets are laid out by it, never by their count.
    int m_nReportKind = -1;

    // Form (object names fixed).
    ztHollowPieChart* m_pWidEnter = nullptr;
    ztHollowPieChart* m_pWidExit = nullptr;
    ztHollowPieChart* m_pWidInside = nullptr;
    QTabWidget* tabWidget = nullptr;
    QListWidget* m_pListWidgetChannel = nullptr;
    QListWidget* m_pListWidgetGroup = nullptr;
    QLabel* m_pLabDate = nullptr;
    ZTXPComboBox* m_pComDate = nullptr;
    ZtDateTimeEdit* m_pDateTimeEdit = nullptr;
    QLabel* m_pLabType = nullptr;
    ZTXPComboBox* m_pComType = nullptr;
    QPushButton* m_pBtnSearch = nullptr;
    QWidget* m_pColorList = nullptr;
    QLabel* m_pLabSelect = nullptr;
    ZTXPComboBox* m_pComSelect = nullptr;
    QPushButton* m_pBtnBarChart = nullptr;
    QPushButton* m_pBtnLineChart = nullptr;
    QPushButton* m_pBtnTable = nullptr;
    QPushButton* m_pBtnExport = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QtCharts::QChartView* m_pWidBarChart = nullptr;
    QtCharts::QChartView* m_pWidLineChart = nullptr;
    QTableView* tableView = nullptr;

signals:
    void startWaitsig(QWidget* over);

public slots:
    void onExportClicked();
    void onSearchClicked();
    void selectChannelList(QListWidgetItem* item);
    void selectGroupList(QListWidgetItem* item);
    void curChartChnChange(const QString& text);
    void setAverageData(QMap<quint64, double> map, double total);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm();
    void init();
    void CreateConnect();
    void fillChannelList();
    void clearResult();
    void setColumnWidths();
    static void checkAll(QListWidget* list, QListWidgetItem* item);

    QStandardItemModel* m_pModel = nullptr;
};
