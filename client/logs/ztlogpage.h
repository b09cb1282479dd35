// The log page: searches the client's own logs (alarm, operation and system
// logs of the channels checked in the tree) and the logs a device keeps,
// shows them 30 rows a page and exports the whole result to a spreadsheet.
// Results arrive as QlogEvents; a modal waiting dialog runs until the result
// is in or the wait timer ends it (a late result is still shown).
#pragma once

#include <QFrame>
#include <QMap>

class DeviceIteminfo;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class SSToolButton;
class WaitingDialog;
class ZTLocalLogsModel;
class ZTRemoteLogObj;
class ZTXPComboBox;
class ZtDateTimeEdit;
class ZtTreeView;
class ZTDelTreeView;
class ztTreeModelProxy;

class ZTLogPage : public QFrame
{
    Q_OBJECT
public:
    explicit ZTLogPage(QWidget* parent = nullptr);
    ~ZTLogPage() override;

    static constexpr int kWaitMs = 30000;

    int currentPage() const { return m_nCurPage; }
    int pageCount() const { return m_nPageCount; }
    ZTLocalLogsModel* logModel() const { return m_pModel; }
    ZTRemoteLogObj* remoteLog() const { return m_pRemoteLog; }
    bool waiting() const { return m_pWaiting != nullptr; }
    // The export to the path (as the save dialog would give it); false when
    // the file could not be written.
    bool exportTo(const QString& chosenPath);
    // The import of an XML log file (the hidden import button's work).
    void importFrom(const QString& path);
    // The path the export writes for the chosen one.
    static QString exportPath(const QString& chosenPath);

public slots:
    void searchBtnOnClicked();
    void backupBtnOnClicked();
    void importBtnOnClicked();
    void logTypeCurrentIndexChangedRes(int mainType);
    void subTypeCurrentIndexChangedRes(int subType);
    void firstPage();
    void prevPage();
    void nextPage();
    void lastPage();
    void InitRemoteLogDevList();
    // The time column as wide as a whole date and time.
    void fitTimeColumn();
    void stopWaitForDialg();
    void SearchFilter();
    void startWaitForDialg(QWidget* parent = nullptr);
    void tabClicked(int tab);

protected:
    void customEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void SetMainTypeForIndex(int tab);
    void SetVisbleForIndex(int tab);
    void pageChange();
    void showPage(int page);
    bool searchLocal();
    bool searchDeleted();
    bool searchChannels(bool deleted);
    bool searchDevice();
    void showResult(int count);

    int m_nCurPage = 1;
    int m_nPageSize = 30;
    int m_nPageCount = 0;
    WaitingDialog* m_pWaiting = nullptr;
    QTimer* m_pWaitTimer = nullptr;
    ZTLocalLogsModel* m_pModel = nullptr;
    ZTRemoteLogObj* m_pRemoteLog = nullptr;
    QMap<QListWidgetItem*, DeviceIteminfo*> m_devices;
    ztTreeModelProxy* m_pProxy = nullptr;

    QLabel* m_pLabUser = nullptr;
    ZTXPComboBox* m_pComUser = nullptr;
    QLabel* m_pLabMainType = nullptr;
    ZTXPComboBox* m_pComMainType = nullptr;
    QLabel* m_pLabSubType = nullptr;
    ZTXPComboBox* m_pComSubType = nullptr;
    QLabel* m_pLabStart = nullptr;
    ZtDateTimeEdit* m_pDateStart = nullptr;
    QLabel* m_pLabEnd = nullptr;
    ZtDateTimeEdit* m_pDateEnd = nullptr;
    QPushButton* m_pBtnSearch = nullptr;
    QPushButton* m_pBtnBackup = nullptr;
    QPushButton* m_pBtnImport = nullptr;
    QTabWidget* m_pTabWidget = nullptr;
    QWidget* m_pTabLocalLog = nullptr;
    QWidget* m_pTabRemoteLog = nullptr;
    QTabWidget* m_pInnerTab = nullptr;
    QLineEdit* m_FilterEdit = nullptr;
    ZtTreeView* m_pTreeGrp = nullptr;
    ZTDelTreeView* m_pTreeDelGrp = nullptr;
    QListWidget* m_pListDev = nullptr;
    QTableView* m_pTableLog = nullptr;
    QLabel* m_pLabItems = nullptr;
    SSToolButton* m_pBtnFrist = nullptr;
    SSToolButton* m_pBtnPrev = nullptr;
    QLineEdit* m_pEditPage = nullptr;
    QLabel* m_pLabPages = nullptr;
    SSToolButton* m_pBtnNext = nullptr;
    SSToolButton* m_pBtnLast = nullptr;
};
