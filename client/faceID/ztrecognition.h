// The face recognition tab (least form until it is built): the online face
// devices, the library faces of the one clicked, and the face database table
// with its import and backup buttons.
#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class DeviceIteminfo;
class FaceOperateObj;
class QListWidget;
class QListWidgetItem;
class QTableView;
class ZTFaceConfigDataBaseDelegate;
class ZtLibraryFacePage;

class ztRecognition : public QWidget
{
    Q_OBJECT
public:
    explicit ztRecognition(QWidget* parent);

    ZtLibraryFacePage* libraryPage() const { return m_pLibraryPage; }
    QListWidget* deviceList() const { return m_pListDev; }
    QTableView* dataBaseTable() const { return m_pTableDB; }
    // The logged-in device of a database row, or none.
    DeviceIteminfo* getSelDeviceInfo(int row) const;

public slots:
    void OnUploadData(int row);
    void OnDownloadData(int row);
    void QueryFacePicslot(QJsonObject reply);
    void reloadDevices();

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void onDeviceClicked(QListWidgetItem* item);

    QListWidget* m_pListDev = nullptr;
    ZtLibraryFacePage* m_pLibraryPage = nullptr;
    QTableView* m_pTableDB = nullptr;
    ZTFaceConfigDataBaseDelegate* m_pDBDelegate = nullptr;
    QPointer<DeviceIteminfo> m_pBackupDev;
    QPointer<FaceOperateObj> m_pBackupHub;
};
