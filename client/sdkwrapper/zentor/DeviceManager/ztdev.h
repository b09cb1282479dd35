// The only device facade: for any vendor it keeps the vendor device handle and
// turns each operation into the dispatch call of that vendor, with the session
// bookkeeping around it (contexts in the process-wide session map, remote
// tests and upgrades in m_remotTest) and the callbacks that post the results.
#pragma once

#include "ztdevbase.h"

class ztDev : public devBase
{
    Q_OBJECT
public:
    ztDev(VendorType vendor, QObject* parent);
    ~ztDev() override;

    int startConnect(const _Connect_Params_& params) override;
    int stopConnect() override;
    void detachSessions() override { forgetSessions(); }
    void resetConnect() override;
    void* startp2pTunnel(const _Tunnel_Params_& params) override;
    int stopp2pTunnel(void* handle) override;
    void* startPreview(const _Stream_Params_& params) override;
    void stopPreview(void* handle) override;
    void* searchRecordByMonth(const _Record_Params_& params) override;
    void* searchRecordByDay(const _Record_Params_& params) override;
    int stopRecordSearch(void* handle) override;
    void* startRemotePlay(const _Stream_Params_& params) override;
    void stopRemotePlay(void* handle) override;
    void* startDownloadByFile(const _Stream_Params_& params) override;
    void* startDownloadByTime(const _Stream_Params_& params) override;
    void stopDownload(void* handle) override;
    void* startTalkToDev(const _Stream_Params_& params) override;
    void* startTalkToCh(const _Stream_Params_& params) override;
    void stopTalk(void* handle) override;
    int ptzOperator(const char* json) override;
    int startRecord(void* handle, const char* json) override;
    int stopRecord(void* handle) override;
    int stopRecordEx(void* handle, ZTRecordParam& out) override;
    bool recordClockShift(void* handle, qint64& shiftUs) override;
    int switchRecord(void* handle, const char* json) override;
    int capturePictureByRemote(const char* json) override;
    int capturePictureByLocal(void* handle, const char* json) override;
    int switchStreamType(void* handle, const char* json) override;
    int setPreviewView(void* handle, void* view) override;
    int setPlayMode(void* handle, const char* json) override;
    int soundControl(void* handle, int on) override;
    int setVolume(void* handle, int volume) override;
    int getVolume(void* handle) override;
    int switchDispalyScale(void* handle, const char* json) override;
    bool getchNums(int& channels, int& analogChannels) override;
    int getDevType() override;
    bool getDevRsp(QJsonObject& out) override;
    bool getDevRspchar(char* buffer, int size) override;
    qint64 getRemotePlayTimeMillisecond(void* handle) override;
    int switchRemotePlayTime(void* handle, const char* json) override;
    int getRemotePlayTime(void* handle, char* buffer, int size) override;
    int drawRect(void* handle, zt_color color, const zt_rect* rects, int count) override;
    int drawLine(void* handle, zt_color color, const zt_rect* lines, int count) override;
    int drawSolidRect(void* handle, zt_color color, const zt_rect* rects, int count, float alpha) override;
    int drawHollowCircle(void* handle, zt_color color, const zt_rect* rects, int count) override;
    int drawText(void* handle, zt_color color, const char* text, const zt_rect* rect) override;
    int setFisheyeMode(void* handle, ztFISHEYE_COMB_TYPE_E mode) override;
    int mouseCtrFisheye(void* handle, const char* json) override;
    int ptzCtrFisheye(void* handle, const char* json) override;
    void sendSimpleCmd(unsigned subType, unsigned mainType, void* data, int length) override;
    int setViewArea(void* handle, const zt_rect* rect) override;
    void* startHumanFaceAlarmReport(QObject* receiver) override;
    int stopHumanFaceAlarmReport(void* handle) override;
    void* startHumanFaceParam(QObject* dataReceiver, QObject* statusReceiver) override;
    int sendHumanFaceParam(void* handle, const char* data, int length) override;
    int stopHumanFaceParam(void* handle) override;
    int stopConvertFile(void* handle) override;
    void* startConvertFile(const char* json, qt_status_callback callback, void* user) override;
    QList<void*> uploadPictureFromMemory(void* handle, QList<QImage> images) override;
    int deletePicture(void* handle, void* picture) override;
    int drawPicture(void* handle, void* picture, const zt_rect* rect, float alpha) override;
    void* remoteTestStart(_ZTRemote_Test_& test) override;
    void remoteTestStop(void* handle) override;
    void* upgradeStart(const _ZTUpgrade_Test_& test) override;
    void upgradeStop(void* handle) override;
    void setParam(QString request, QString data, int tag, QObject* receiver) override;
    void queryParam(QString request, int tag, QObject* receiver) override;
    void* startSyncPlayback(QList<void*> sessions, _Stream_Params_ params) override;
    void* startAsyncQueryJson(async_query_json_param* param) override;
    void* startAsyncSetJson(async_set_json_param* param) override;
    int stopAsyncJson(void* handle) override;
    int queryParamConfig(const char* json, char* buffer, int size) override;
    int setParamConfig(const char* json, char* buffer) override;
    int getServiceConfig(char* buffer, int size) override;

    // Session bookkeeping.
    void* playSessionCreate(int kind, const _Stream_Params_& params);
    void* sessionCreate(int kind, const char* json, QObject* receiver, void* user);
    bool isSessionExist(void* handle);
    void sessionDestroy(void* handle);
    // Retires every opened session context of this facade, of any kind.
    void forgetSessions();

    // Callbacks handed to the backend; each takes its target as user pointer.
    static void connectcallback(const char* text, void* facade);
    static void alarmRptCallback(int kind, void* data, int length, void* facade);
    static void alarmJsonRptCallback(const char* kind, const char* json, void* facade);
    static void sessionCallback(const char* text, void* context);
    static void linkp2pcallback(const char* text, void* context);
    static void FaceAlarmDataCallBack(const char* data, int length, const char* message, void* context);
    static void FaceAlarmStatusCallBack(const char* text, void* context);
    static void FaceOPDataCallBack(const char* data, int length, void* context);
    static void FaceOPStatusCallBack(const char* text, void* context);
    static void upgradeCallBack(const char* text, void* ignored, void* context);
    static void remotTestCallback(int result, const char* text, void* context);

    // Running remote tests and upgrades, guarded by devBase::s_devMutex:
    // the facade that started each, and whether it is an upgrade.
    struct PendingTest {
        ztDev* owner = nullptr;
        bool upgrade = false;
    };
    static std::map<void*, PendingTest> m_remotTest;

private:
    _Session_Context_* newContext(int kind, QObject* receiver, void* user);
    // Enters a context with no handle yet, so that statuses sent during its
    // start are delivered; registerSession then sets the handle or frees it.
    void reserveSession(_Session_Context_* ctx);
    void* registerSession(_Session_Context_* ctx, void* handle);
};
