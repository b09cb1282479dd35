// The tag playback panel: the device's tags in a table beside a one-window
// player. A tag plays with the chosen span before and after it; renames and
// deletes go to the device's HTTP API, and the host changes the shared tag
// list when the device answers. GUI thread only.
#pragma once

#include "widget_dialogbase.h"

#include <QJsonObject>
#include <QPointer>

class DeviceIteminfo;
class QLabel;
class QTableView;
class QTimer;
class SSPushButton;
class WaitingDialog;
class Widget_Playback_Fisheye;
class ZTTagdelegate;
class ZTXPComboBox;
class tagInfoModel;
class ztChannelData;
struct tagDevInfo_;

class ZTTagPlayBackWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ZTTagPlayBackWidget(QWidget* parent = nullptr);
    ~ZTTagPlayBackWidget() override;

    void Init(tagInfoModel* model, DeviceIteminfo* device);
    void SetSearchCondition(ztChannelData* channel, QDateTime begin, QDateTime end);
    void disConnectSuccessSig();

    // The body of a rename (a name given) or delete request of a tag.
    static QJsonObject tagRequest(const tagDevInfo_& tag, const QString* newName);
    // The rename or delete being sent (its request number, 0 when none),
    // readable while sendModify is emitted.
    qint64 pendingRequest() const { return m_nPendingRequest; }
    bool pendingIsRename() const { return m_bPendingRename; }

    Widget_Playback_Fisheye* player() const { return m_pPlayer; }
    QTableView* tableView() const { return m_pTable; }
    ZTXPComboBox* preCombo() const { return m_pPre; }
    ZTXPComboBox* postCombo() const { return m_pPost; }
    SSPushButton* playButton() const { return m_PlayRecordbtn; }
    ZTTagdelegate* tagDelegate() const { return m_pDelegate; }
    QTimer* waitTimer() const { return m_pWaitTimer; }

public slots:
    void OperateResult(int row, int column);
    void AnalyDelTag(int index, QJsonObject reply, int status);
    void AnalyModify(int index, QJsonObject reply, int status);
    void StartWaitForDialg();
    void StopWaitForDialg();
    void resetPlayVideo();

signals:
    void sendRecSuccess(bool found);
    void sendModify(QString name, int index);

private:
    void postTag(const QJsonObject& body, int index, qint64 request);

    ZTTagdelegate* m_pDelegate = nullptr;
    tagInfoModel* m_pModel = nullptr;
    QString m_strPendingName;
    int m_nPendingIndex = -1;
    qint64 m_nPendingRequest = 0;
    bool m_bPendingRename = false;
    QPointer<DeviceIteminfo> m_pDevice;
    WaitingDialog* m_pWaitDlg = nullptr;
    QTimer* m_pWaitTimer = nullptr;

    QTableView* m_pTable = nullptr;
    QLabel* m_pLabel = nullptr;
    QLabel* m_pLabel2 = nullptr;
    ZTXPComboBox* m_pPre = nullptr;
    ZTXPComboBox* m_pPost = nullptr;
    SSPushButton* m_PlayRecordbtn = nullptr;
    Widget_Playback_Fisheye* m_pPlayer = nullptr;
};
