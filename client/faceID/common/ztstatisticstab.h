// What the statistics tabs share: the one device whose replies they take,
// the waiting-dialog signals to the statistics page, and the first steps of
// every reply. A tab handles only the request indexes it sends, so two tabs
// on one device never close each other's waiting or show each other's
// failures, and of those only the reply to the request it sent last of each
// kind: a report of a search given up never reads as the current one's.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

class DeviceIteminfo;
class QAction;
class QLineEdit;
class ZtTreeView;
class ZtXlsxDocument;
class ztTreeModel;
class ztTreeModelProxy;
struct ZtAiRequest;

class ztStatisticsTab : public QWidget
{
    Q_OBJECT
public:
    ztStatisticsTab(QSet<int> ownIndexes, QWidget* parent);

    // Takes the replies of device from now on, none of the previous one's.
    void setRequestDevice(DeviceIteminfo* device);
    DeviceIteminfo* requestDevice() const;

    // The workbook name the user picks in a save dialog; empty when cancelled.
    // Every statistics export asks through it.
    static QString chooseExportFile();
    // Saves doc to path and says so; false (and the failure text) when it cannot.
    static bool saveWorkbook(ZtXlsxDocument& doc, const QString& path);

signals:
    void startWaitsig(QWidget* parent);
    void stopWaitsig();

public slots:
    void recHttpResp(int index, QJsonObject reply, int status);

protected:
    // A parsed, non-empty reply of one of the tab's own indexes.
    virtual void readReply(int index, const QJsonObject& reply);
    // One of the tab's own requests ended without a reply to read (its
    // failure is said after this): what the tab shows of an earlier search goes.
    virtual void replyFailed(int index);
    // Posts kind's request to the tab's device, numbered, and asks for the
    // waiting dialog. newSearch gives up every reply the tab still awaits
    // (the first step of a search); a later step of the same search keeps
    // them. False when the device has no HTTP client.
    bool post(const ZtAiRequest& kind, const QJsonObject& body, bool newSearch);
    // Refreshes the tab's tree proxy: devices that logged in (and so became
    // AI devices) since the last look.
    void showEvent(QShowEvent* event) override;


    // The filter box above the tab's tree, its search action in *action.
    QLineEdit* newFilter(const QString& name, QAction** action);
    // Shows tree's AI-analysis devices in view through the tab's proxy.
    void attachTree(ZtTreeView* view, ztTreeModel* tree);

    ztTreeModelProxy* m_pProxy = nullptr; // the tab's tree filter, if it has one

private:
    QSet<int> m_ownIndexes;
    QPointer<DeviceIteminfo> m_pRequestDevice;
    // By request index, the number of the one request whose reply is read.
    QHash<int, qint64> m_awaited;
    static qint64 s_lastRequest;
};
