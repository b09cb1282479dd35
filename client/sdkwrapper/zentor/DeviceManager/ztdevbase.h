// The device facade: the client's one door to a device. A device object owns
// one facade (made by createDev, freed by destroyDev); its operations turn into
// calls of the vendor dispatch (qt_sdk_wrapper.h) and every result of the
// backend comes back as an event (ztdevevents.h) posted to the object that
// asked.
//
// Callbacks of the backends run on their threads. Before one touches a facade
// or a session it looks its target up, under the lock of the map that owns it,
// and posts while still holding that lock; the stops remove the entry under
// the same lock before anything is freed. So nothing is ever posted for a
// destroyed facade or a stopped session.
//
// Locks: s_devMutex (facades, remote tests and upgrades, local playback
// sessions), m_mutex (stream sessions, P2P status receiver), the LAN search
// lock of ztdevsearch.h. No path holds two of them, and none is held across a
// call into a backend.
//
// Every operation runs on the main thread.
#pragma once

#include "qt_sdk_wrapper.h"
#include "ztdevevents.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <map>
#include <mutex>

class devBase;

// One open session of a facade: the key of the session map and the user
// pointer of the session's callbacks. The receiver comes first so a picture
// callback finds its window from the context alone.
struct _Session_Context_ {
    QObject* receiver = nullptr;
    void* user = nullptr;
    devBase* owner = nullptr;
    int kind = 0;           // DevEventType of the session's events
    void* device = nullptr; // the owner's device handle at opening time
};

// Parameter blocks of the callers, read during the call only.
struct _Connect_Params_ {
    QObject* receiver = nullptr;
    void* user = nullptr;
    const char* json = nullptr; // connect request
};

struct _Record_Params_ {
    QObject* receiver = nullptr;
    void* user = nullptr;
    const char* json = nullptr;
};

struct _Tunnel_Params_ {
    QObject* receiver = nullptr;
    void* user = nullptr;
    int kind = 0; // event type of the tunnel's reports
    const char* json = nullptr;
};

struct _Stream_Params_ {
    QObject* receiver = nullptr;
    void* user = nullptr;
    const char* json = nullptr;
    void* view = nullptr;                         // native view
    qt_draw_callback draw_callback = nullptr;     // every rendered frame
    qt_picture_callback picture_callback = nullptr; // pictures instead of a view
    qt_status_callback status_callback = nullptr; // local playback only
    const unsigned char* picture_data = nullptr;  // 24-bit BMP logo
    int picture_length = 0;
};

struct _ZTRemote_Test_ {
    unsigned type = 0;
    QString json;
    QObject* receiver = nullptr;
};

struct _ZTUpgrade_Test_ {
    QString json;
    QObject* receiver = nullptr;
    void* user = nullptr;
};

// LAN search request of a caller (ztdevsearch.h).
struct _Search_Params_ {
    qint64 vendor = 0;
    QObject* receiver = nullptr;
    void* user = nullptr;
    const char* json = nullptr;
};

// Begin and end time of a local recording that stopped.
struct ZTRecordParam {
    quint64 beginTime = 0;
    quint64 endTime = 0;
};

class devBase : public QObject
{
    Q_OBJECT
public:
    devBase(VendorType vendor, QObject* parent);
    ~devBase() override;

    virtual int startConnect(const _Connect_Params_& params) = 0;
    virtual int stopConnect() = 0;
    // A facade destroyed while a call still holds it stays logged in until
    // that call ends: its sessions stop reporting to their receivers at once,
    // as those may go with the destroyer.
    virtual void detachSessions() {}
    virtual void resetConnect();
    virtual void* startp2pTunnel(const _Tunnel_Params_& params) = 0;
    virtual int stopp2pTunnel(void* handle) = 0;
    virtual void* startPreview(const _Stream_Params_& params) = 0;
    virtual void stopPreview(void* handle) = 0;
    virtual void* searchRecordByMonth(const _Record_Params_& params) = 0;
    virtual void* searchRecordByDay(const _Record_Params_& params) = 0;
    virtual int stopRecordSearch(void* handle) = 0;
    virtual void* startRemotePlay(const _Stream_Params_& params) = 0;
    virtual void stopRemotePlay(void* handle) = 0;
    virtual void* startDownloadByFile(const _Stream_Params_& params) = 0;
    virtual void* startDownloadByTime(const _Stream_Params_& params) = 0;
    virtual void stopDownload(void* handle) = 0;
    virtual void* startTalkToDev(const _Stream_Params_& params) = 0;
    virtual void* startTalkToCh(const _Stream_Params_& params) = 0;
    virtual void stopTalk(void* handle) = 0;
    virtual int ptzOperator(const char* json) = 0;
    virtual int startRecord(void* handle, const char* json) = 0;
    virtual int stopRecord(void* handle) = 0;
    virtual int stopRecordEx(void* handle, ZTRecordParam& out);
    // This computer's clock minus the camera's (microseconds), as the
    // recording's frames came in; false before the first one.
    virtual bool recordClockShift(void* handle, qint64& shiftUs);
    virtual int switchRecord(void* handle, const char* json) = 0;
    virtual int capturePictureByRemote(const char* json) = 0;
    virtual int capturePictureByLocal(void* handle, const char* json) = 0;
    virtual int switchStreamType(void* handle, const char* json) = 0;
    // A new native view for a running live session (its window was made
    // again); the stream is not reopened. Unknown sessions: 0, nothing done.
    virtual int setPreviewView(void* handle, void* view) = 0;
    virtual int setPlayMode(void* handle, const char* json) = 0;
    virtual int soundControl(void* handle, int on) = 0;
    virtual int setVolume(void* handle, int volume) = 0;
    virtual int getVolume(void* handle) = 0;
    virtual int switchDispalyScale(void* handle, const char* json) = 0;
    virtual bool getchNums(int& channels, int& analogChannels) = 0;
    virtual int getDevType() = 0;
    virtual bool getDevRsp(QJsonObject& out) = 0;
    virtual bool getDevRspchar(char* buffer, int size);
    virtual qint64 getRemotePlayTimeMillisecond(void* handle) = 0;
    virtual int switchRemotePlayTime(void* handle, const char* json) = 0;
    virtual int getRemotePlayTime(void* handle, char* buffer, int size) = 0;
    virtual int drawRect(void* handle, zt_color color, const zt_rect* rects, int count) = 0;
    virtual int drawLine(void* handle, zt_color color, const zt_rect* lines, int count) = 0;
    virtual int drawSolidRect(void* handle, zt_color color, const zt_rect* rects, int count, float alpha) = 0;
    virtual int drawHollowCircle(void* handle, zt_color color, const zt_rect* rects, int count) = 0;
    virtual int drawText(void* handle, zt_color color, const char* text, const zt_rect* rect) = 0;
    virtual int setFisheyeMode(void* handle, ztFISHEYE_COMB_TYPE_E mode) = 0;
    virtual int mouseCtrFisheye(void* handle, const char* json) = 0;
    virtual int ptzCtrFisheye(void* handle, const char* json) = 0;
    virtual void sendSimpleCmd(unsigned subType, unsigned mainType, void* data, int length) = 0;
    virtual int setViewArea(void* handle, const zt_rect* rect) = 0;
    virtual void* startHumanFaceAlarmReport(QObject* receiver) = 0;
    virtual int stopHumanFaceAlarmReport(void* handle) = 0;
    virtual void* startHumanFaceParam(QObject* dataReceiver, QObject* statusReceiver) = 0;
    virtual int sendHumanFaceParam(void* handle, const char* data, int length) = 0;
    virtual int stopHumanFaceParam(void* handle) = 0;
    virtual int stopConvertFile(void* handle) = 0;
    virtual void* startConvertFile(const char* json, qt_status_callback callback, void* user) = 0;
    virtual QList<void*> uploadPictureFromMemory(void* handle, QList<QImage> images) = 0;
    virtual int deletePicture(void* handle, void* picture) = 0;
    virtual int drawPicture(void* handle, void* picture, const zt_rect* rect, float alpha) = 0;
    virtual void* remoteTestStart(_ZTRemote_Test_& test);
    virtual void remoteTestStop(void* handle);
    virtual void* upgradeStart(const _ZTUpgrade_Test_& test);
    virtual void upgradeStop(void* handle);
    virtual void setParam(QString request, QString data, int tag, QObject* receiver);
    virtual void queryParam(QString request, int tag, QObject* receiver);
    virtual void* startSyncPlayback(QList<void*> sessions, _Stream_Params_ params) = 0;
    virtual void* startAsyncQueryJson(async_query_json_param* param) = 0;
    virtual void* startAsyncSetJson(async_set_json_param* param) = 0;
    virtual int stopAsyncJson(void* handle) = 0;
    virtual int queryParamConfig(const char* json, char* buffer, int size) = 0;
    virtual int setParamConfig(const char* json, char* buffer) = 0;
    virtual int getServiceConfig(char* buffer, int size) = 0;

    // --- the registry of facades
    static devBase* createDev(VendorType vendor);
    // When set, createDev asks it for the facade (tests put their own here).
    static devBase* (*s_createHook)(VendorType vendor);
    // Where a facade's parameter queries and sets go to run off the main
    // thread, in their device's lane: the request worker above the facade
    // sets these as the program loads (client/device/ztdevwrap.cpp), so the
    // facade names no layer above it. Unset, nothing is queued.
    static void (*s_postQuery)(int vendor, void* handle, int tag, const QString& request, QObject* receiver);
    static void (*s_postSet)(int vendor, void* handle, int tag, const QString& request, const QString& data,
                             QObject* receiver);
    // Unregisters, lets queued parameter requests of the device go, logs out,
    // clears *pp and deletes the facade. Nothing for a null pointer or facade.
    static void destroyDev(devBase** pp);
    // Logs every registered facade out; they stay registered.
    static void destroyDevs();
    // A page's parameter call on a worker thread holds the facade from
    // beginParamCall (false: the facade is gone, no call) to endParamCall;
    // a destroyDev meanwhile unregisters it at once and logs it out and frees
    // it on the main thread after the last held call has returned.
    static bool beginParamCall(devBase* dev);
    // The same for the facade registered with that serial only: false too
    // once a later facade took a freed one's address.
    static bool beginParamCall(devBase* dev, quint64 serial);
    static void endParamCall(devBase* dev);
    // The registered facade whose device handle that is, with its serial;
    // null when none is.
    static devBase* facadeOfHandle(void* handle, quint64* serial);
    // Facades unregistered while held and not freed yet (their last held
    // call has not returned).
    static int heldAfterDestroy();
    quint64 serial() const { return m_serial; }

    // --- results, called by the callbacks after the liveness check
    void connect(const char* status);
    void alarmEvent(int kind, void* data, int length, void* user);
    static void sessionEvent(int type, const char* text, QObject* receiver, void* user);
    // json: the report as QFaceAlarmEvent::read gives it.
    static void faceAlarmEvent(const char* message, const char* data, int length, QObject* receiver,
                               QFaceAlarmEvent::Json json);
    static void faceOpEvent(const char* data, int length, QObject* receiver, void* user);
    static void remotTestEvent(int type, int value, const char* text, QObject* receiver, void* user);

    // The receiver of P2P server status events (null: none).
    static void registP2PNetStatus(QObject* receiver);
    static void P2PNetStatusCallback(const char* status, void* user);

    // Sets hasStream when a live or playback session of this device is open.
    void delChannel(bool& hasStream);

    // Start-up parameters of the maker's backend (JSON text).
    static int initVanticNetParam(const char* json);

    // --- LAN search (ztdevsearch.cpp)
    static void* searchDev(const _Search_Params_* params);
    // The backend's result, or -1 for an unknown or stopped search.
    static int modifyDev(void* handle, const char* json);
    static void searchDevStop(void** handle);

    // --- local record file playback (ztdevlocalplay.cpp). Vendor 3 files are
    // played by the maker's backend.
    static void* startLocalPlay(unsigned vendor, qint64 kind, _Stream_Params_ params);
    static void stopLocalPlay(unsigned vendor, void* session);
    // Registers a synchronous playback the caller started itself.
    static void insertSynPlayID(void* session);
    static bool isLocalSessionExist(void* session);
    static int startLocalRecord(unsigned vendor, void* session, const char* json);
    static int stopLocalRecord(unsigned vendor, void* session);
    static int setLocalVolume(unsigned vendor, void* session, int volume);
    static int setLocalPlayVolume(unsigned vendor, void* session, int volume);
    static int switchLocalPlayTime(unsigned vendor, void* session, const char* json);
    static int nextLocalFilePlay(unsigned vendor, void* session);
    static int getLocalPlayTime(unsigned vendor, const char* path, char* buffer, int size);
    static int setLoaclPlayZoomRect(unsigned vendor, void* session, const zt_rect* rect);
    static int setLocalPlaySound(unsigned vendor, void* session, bool on);
    static int setLocalPlayMode(unsigned vendor, void* session, const char* json);
    static int getLocalPlayCapture(unsigned vendor, void* session, const char* json);
    static int drawLoaclPlayZoomRect(unsigned vendor, void* session, zt_color color, const zt_rect* rects, int count);
    static int setLocalmouseCtrFisheye(unsigned vendor, void* session, const char* json);
    static int setLocalFisheyeMode(unsigned vendor, void* session, ztFISHEYE_COMB_TYPE_E mode);
    static int getLocalCurTime(unsigned vendor, void* session, char* buffer, int size);
    // The check every local playback status callback makes: posts
    // QDevDataEvent(kind, text, user) to the context's receiver only while the
    // session is registered with its handle. Usable as the status callback.
    static void localSessionStatus(const char* text, void* context);

    VendorType vendor() const { return m_vendor; }
    void* deviceHandle() const { return m_devHandle; }

    static std::mutex s_devMutex;
    static std::map<devBase*, quint64> s_devMaps; // registered facades and their serials
    static std::mutex m_mutex;
    static std::map<_Session_Context_*, void*> m_previews;
    static std::map<_Session_Context_*, void*> m_preview_local;
    static QObject* s_p2pNetObj;

protected:
    void* m_user = nullptr;          // handed back with event 1000
    QObject* m_receiver = nullptr;   // connection, report and upgrade events
    void* m_devHandle = nullptr;     // the vendor device
    VendorType m_vendor;
    std::atomic<bool> m_infoSeen{false}; // a status with "info" arrived since startConnect
    quint64 m_serial = 0;            // set at registration, never reused
    int m_paramCalls = 0;            // held calls, under s_devMutex
    bool m_destroyAfterCalls = false; // under s_devMutex
};
