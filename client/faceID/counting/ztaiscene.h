// The people-counting page: the devices that count, four view buttons over
// the live counts, the statistics and the configuration, the one current
// device, every scene request to it and the routing of its replies, the
// poll of the live counts and the one busy indicator.
#pragma once

#include <QJsonObject>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "deviceiteminfo.h"
#include "ztwaitbox.h"
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QTimer;
class ZTFaceDevBtn;
class ztSceneGroupChannel;
class ztSceneSearch;
class ztSceneSetup;
struct ZtAiRequest;

class ztAIScene : public QWidget
{
    Q_OBJECT
public:
    explicit ztAIScene(QWidget* parent);
    ~ztAIScene() override;

    void setDisplaybar(bool show);

    DeviceIteminfo* curDevice() const { return m_pCurDevice; }
    bool isPolling() const;
    bool isWaiting() const { return m_pWaitBox->isOpen(); }
    const QMap<QString, QByteArray>& pictures() const { return m_pictures; }
    // Picture fetches that came to their end.
    int picturesRead() const { return m_picturesRead; }

    QListWidget* m_pListGroup = nullptr;
    ZTFaceDevBtn* m_pBtnChannel = nullptr;
    ZTFaceDevBtn* m_pBtnGroup = nullptr;
    ZTFaceDevBtn* m_pBtnSearch = nullptr;
    ZTFaceDevBtn* m_pBtnSetup = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    ztSceneGroupChannel* m_pGroupChanelScene = nullptr;
    ztSceneSearch* m_pSearchScene = nullptr;
    ztSceneSetup* m_pSetupScene = nullptr;

public slots:
    void windowBaseMoveRes();
    void updataDevLogin();
    void OnSingleClicked(QListWidgetItem* item);
    void startWaitForDialg(QWidget* over);
    void stopWaitForDialg();
    void getCCScenario();
    // The setup chain: its ranges, then its values.
    void getCCSetupData();
    void recHttpResp(int index, QJsonObject reply, int status);
    void getImageSlot(QWidget* asking);
    void getSingleImage();
    void addImageSlot(QString name, QString data, QWidget* asking);
    void deleteImageSlot(QStringList names, QWidget* asking);

private:
    void picturesDone();
    void fillList(bool onlineOnly);
    void selectView(ZTFaceDevBtn* button);
    void letGoOfDevice();
    // Each poll asks the counts, and the setup again while it has not come.
    void pollTick();
    void setupFailed();
    // Posts to the current device; false when it has no HTTP client.
    bool post(const ZtAiRequest& request, const QJsonObject& body, int timeout);
    void getCCSearchAll(const QJsonObject& reply);
    void analysisGetNameList(const QJsonObject& reply);
    void analysisGetImage(const QJsonObject& reply);
    void analysisAddImage(const QJsonObject& reply);
    void analysisDeleteImage(const QJsonObject& reply);
    // Hands a copy of the pictures to the widget that asked, if it still lives.
    void handPictures();

    ZtWaitBox* m_pWaitBox = nullptr;
    QTimer* m_pPoll = nullptr;
    // The setup chain of the current device: asked and not answered yet,
    // its values shown, and whether its failure was told already (a retry
    // by the poll fails quietly).
    bool m_setupAsking = false;
    bool m_setupShown = false;
    bool m_setupFailTold = false;
    QPointer<DeviceIteminfo> m_pCurDevice;
    QMetaObject::Connection m_replyConnection, m_goneConnection;
    QPointer<QWidget> m_pAskingPicture;
    QStringList m_pictureNames;
    int m_picturesRead = 0;
    QString m_pendingName;
    QByteArray m_pendingData;
    QMap<QString, QByteArray> m_pictures;
    // Writes asked of the current device and not answered yet, by request
    // number: each answer is taken once, a second copy changes nothing.
    QHash<int, int> m_writesAwaited;
    void clearCounts(const QJsonObject& data);
    void clearAnswered(const QJsonObject& reply, int status);
};
