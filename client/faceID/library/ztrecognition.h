// The face recognition tab: the online face devices on the left, and four
// pages for the device picked: the recognition model of each channel, the
// device's face groups, the face database backup and import of every face
// device, and the device's library faces.
#pragma once

#include "ztwaitbox.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QHash>
#include <QPointer>
#include <QWidget>

class DeviceIteminfo;
class FaceOperateObj;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class ZTAlarmConfigBtn;
class ZTFaceConfigDataBaseDelegate;
class ZTFaceConfigDateBaseModel;
class ZTFaceGroupsConfigModel;
class ZTFaceGroupsDelegate;
class ZTFaceModelConfiguration;
class ztFaceConfigurationDelegate;
class ZtLibraryFacePage;
struct Configuration;

// Plain pointers, null until the page is built. The struct has no destructor and deletes nothing,
// so the widgets' lifetime has to come from elsewhere, such as Qt parents.
struct Ui_ztRecognition {
    QPushButton* m_pBtnModelPage = nullptr;
    QPushButton* m_pBtnGroupPage = nullptr;
    QPushButton* m_pBtnUploadPage = nullptr;
    QPushButton* m_pBtnLibraryPage = nullptr;
    QListWidget* m_pListGroup = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QPushButton* m_pBtnModelSave = nullptr;
    QPushButton* m_pBtnModelRefresh = nullptr;
    QLabel* m_plabAutoSelect = nullptr;
    ZTAlarmConfigBtn* m_pBtnAutoSelect = nullptr;
    QTableView* m_pModelView = nullptr;
    QPushButton* m_pBtnAdd = nullptr;
    QPushButton* m_pBtnSaveGroupInfo = nullptr;
    QPushButton* m_pBtnRefresh = nullptr;
    QTableView* m_pFaceView = nullptr;
    QTableView* m_pDataView = nullptr;
    ZtLibraryFacePage* m_pLibraryPage = nullptr;
};

class ztRecognition : public QWidget
{
    Q_OBJECT
public:
    // The pages of the stack.
    enum Page { ModelPage = 0, GroupPage = 1, DataBasePage = 2, LibraryPage = 3 };

    explicit ztRecognition(QWidget* parent);
    ~ztRecognition() override;

    // Null until it is assigned. The inline accessors libraryPage, deviceList and dataBaseTable go
    // straight through it without a check, so they may be called only once it is set.
    Ui_ztRecognition* ui = nullptr;

    ZtLibraryFacePage* libraryPage() const { return ui->m_pLibraryPage; }
    QListWidget* deviceList() const { return ui->m_pListGroup; }
    QTableView* dataBaseTable() const { return ui->m_pDataView; }
    DeviceIteminfo* currentDevice() const;
    ZTFaceGroupsConfigModel* groupsModel() const { return m_pGroupsModel; }
    ztFaceConfigurationDelegate* modelDelegate() const { return m_pModelDelegate; }
    ZTFaceGroupsDelegate* groupsDelegate() const { return m_pGroupsDelegate; }
    // This and waitTimer dereference m_pWaitBox, which starts null, so neither may be called
    // before the wait box exists.
    WaitingDialog* waitDialog() const { return m_pWaitBox->dialog(); }
    QTimer* waitTimer() const { return m_pWaitBox->watchdog(); }
    // Returned by value: a caller that edits the list works on its own copy and leaves m_groupList
    // as it was.
    QList<QJsonObject> groupList() const { return m_groupList; }

    // The logged-in device of a database row, or none.
    DeviceIteminfo* getSelDeviceInfo(int row);
    void setbuttonUpdata(QWidget* button, bool selected);

public slots:
    void updataDevLogin();
    void OnSingleClicked(QListWidgetItem* item);
    void stopWaitForDialg();
    void recHttpResp(int index, QJsonObject reply, int kind);
    // Takes a plain int, so the Page values are what keeps the argument in range: 0 to 3.
    void showPage(int page);

    // Recognition models per channel.
    void StartAddInfo();
    void OnBtnSaveClick();
    void analyzeGetFaceModel(QJsonObject reply);
    void analyzeSetFaceModel(QJsonObject reply);
    void setModelData(ZTAlarmConfigBtn* sw);

    // Face groups.
    void GetFaceGroupsInfo();
    void AddFaceGroupforDev();
    void SaveFaceGroupInfo();
    // Group ids are 64-bit in these slots; passing one through an int would cut a value above
    // 2147483647.
    void DeleteFaceGroupInfo(qint64 id);
    void EditFGroupFace(qint64 id, QString name);
    void analyzeGetFaceGroups(QJsonObject reply);
    void analyzeAddFaceGroups(QJsonObject reply);
    void analyzeSaveFaceGroups(QJsonObject reply);
    void analyzeDelFaceGroups(QJsonObject reply);

    // Backup and import.
    void OnUploadData(int row);
    void OnDownloadData(int row);
    void onHubFailed(const QString& msgId);
    void QueryFacePicslot(QJsonObject reply);

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void translateLanguage();
    void startWaitForDialg(QWidget* parent);
    void setCurrentDevice(DeviceIteminfo* device);
    void setGroupButtons(bool enabled);
    void setModelButtons(bool enabled);
    bool postToCurrent(const QString& path, const QJsonObject& body, int index);
    void releaseBackupDevice();

    // A QPointer turns null by itself when the device is destroyed, so test it before use, and
    // again after a nested event loop such as a modal dialog has run.
    QPointer<DeviceIteminfo> m_pCurDev;
    // Replies awaited, by request kind; the groups a save sent.
    QHash<int, int> m_awaitedReplies;
    int m_nSavedGroups = 0;
    // Held apart from m_pCurDev, so the backup's device and the device picked can differ. Both
    // backup pointers turn null when their object is destroyed.
    QPointer<DeviceIteminfo> m_pBackupDev;
    QPointer<FaceOperateObj> m_pBackupHub;
    // Raw pointers, unlike the QPointers above: an entry is not cleared when its device is
    // deleted, so it has to be removed or replaced before the key is used again.
    QMap<quint64, DeviceIteminfo*> m_devMap;
    ZtWaitBox* m_pWaitBox = nullptr;
    // A list of raw pointers frees nothing when it is cleared; whoever empties it must also settle
    // who deletes the Configuration objects.
    QList<Configuration*> m_modelRows;
    // The models shown are the device's answer: only then may Save write them.
    bool m_bModelsRead = false;
    QList<QJsonObject> m_groupList;
    ZTFaceModelConfiguration* m_pModelConfig = nullptr;
    ztFaceConfigurationDelegate* m_pModelDelegate = nullptr;
    ZTFaceGroupsConfigModel* m_pGroupsModel = nullptr;
    ZTFaceGroupsDelegate* m_pGroupsDelegate = nullptr;
    ZTFaceConfigDateBaseModel* m_pDataBaseModel = nullptr;
    ZTFaceConfigDataBaseDelegate* m_pDataBaseDelegate = nullptr;
};
