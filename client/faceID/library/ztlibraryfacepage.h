// The faces of one device's face library, a page at a time: the ids of the
// faces of its groups first, then the records of the page shown, pictures
// included. Add, edit and delete open the library face dialogs; each ends
// with a cleared selection and a reload.
#pragma once

#include "deviceiteminfo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

class FaceOperateObj;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class ZTFaceConfigDelegate;
class ZTFaceConfigModel;

class ZtLibraryFacePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;

    explicit ZtLibraryFacePage(QWidget* parent);

    void setDevice(DeviceIteminfo* device);
    DeviceIteminfo* device() const { return m_pDevice.data(); }
    // Asks the device again for its face ids and shows the current page.
    void reload();
    int pageCount() const;
    int currentPage() const { return m_nPage; }
    QList<qint64> faceIds() const { return m_ids; }

    QTableView* table() const { return m_pTable; }

public slots:
    void OnBtnAddClick();
    void OnEditInfo(int row);
    void OnDelInfo(int row);
    void OnBtnDeleteClick();
    void QueryFacePicslot(QJsonObject reply);
    void showPage(int page);

private slots:
    void headerCheckBoxRsp();
    void tableItemChangedRsp(int state);

signals:
    void headerViewStateChange(int state);

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void translateLanguage();
    FaceOperateObj* hub() const;
    void removeFaces(const QList<QJsonObject>& faces);
    void afterDialog();
    void showPager();

    QPointer<DeviceIteminfo> m_pDevice;
    QPointer<FaceOperateObj> m_pHub;
    QList<qint64> m_ids;
    int m_nPage = 0;
    int m_nAsked = 0; // the ids the last page request asked for

    ZTFaceConfigModel* m_pModel = nullptr;
    ZTFaceConfigDelegate* m_pDelegate = nullptr;
    QTableView* m_pTable = nullptr;
    QCheckBox* m_pHeaderChk = nullptr;
    QPushButton* m_pBtnAdd = nullptr;
    QPushButton* m_pBtnDelete = nullptr;
    QPushButton* m_pBtnPrev = nullptr;
    QPushButton* m_pBtnNext = nullptr;
    QLabel* m_pLabPage = nullptr;
};
