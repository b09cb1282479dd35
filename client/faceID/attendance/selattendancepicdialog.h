// Picks persons of one device's face library by their pictures, for the face
// attendance search: the device's face groups on the left, the chosen
// group's faces 20 to a page with a name filter, every ticked face collected
// in a strip below over all groups and pages. OK hands the strip's ticked
// records to the caller. Requests go through the device's face request hub,
// tagged "AttendanceDialog"; one watchdog covers a group's whole chain.
#pragma once

#include "facepickerdialog.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>

class DeviceIteminfo;
class QListWidget;
class QListWidgetItem;

class SelAttendancePicDialog : public FacePickerDialog
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    // Fills the group list; the first group's chain runs under the modal
    // busy indicator before the constructor returns.
    SelAttendancePicDialog(DeviceIteminfo* device, QWidget* parent = nullptr);
    ~SelAttendancePicDialog() override;

    // The records of the strip's ticked pictures.
    void getSelPic(QList<QJsonObject>& out);

    // The page count the face ids give (0 before any).
    int pageCount() const;

    QPointer<DeviceIteminfo> m_pDevice;
    QMap<QListWidgetItem*, qint64> m_mapItemGrpId;
    QJsonArray m_faceIds;
    QList<QJsonObject> m_selFaces;
    QList<qint64> m_selFaceIds;

    // The form's own part.
    QListWidget* m_pListGrp = nullptr;

public slots:
    void Attendance_rspSlot(QJsonObject reply);
    void OnSearchBtnClick();
    void OnPageBtnClick();
    void selPicObjSlot(int state, QJsonObject record) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildForm();
    void Init();
    void CreateConnect();
    void InitGrpList();
    bool send(const QString& msgType, const QString& msgId, const QJsonObject& data);
    void getPicReq();
    void parseAttendanceDialogObj_GetAddedFacesId(const QJsonObject& data);
    void parseAttendanceDialogObj_GetAddedFacesById(const QJsonObject& data);
    void JudgeChkAllState();
    void JudgeChkSelAllState();
    void OnRemoveClicked();

    // The page whose faces were last asked for (0: none yet).
    int m_nShownPage = 0;
};
