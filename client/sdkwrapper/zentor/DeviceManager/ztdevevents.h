// The Qt events that carry results made on other threads (SDK callbacks, the
// request worker, database workers, player threads) to a client object. The
// poster builds the event, posts it with QCoreApplication::postEvent and never
// touches it again; Qt delivers it once to the receiver's customEvent on the
// receiver's thread and deletes it. Every event owns copies of what it
// carries, so the producer may free its buffers as soon as the constructor
// returns; a receiver copies what it keeps beyond its handler.
#pragma once

#include <QEvent>
#include <QJsonObject>
#include <QString>

// Event type numbers (QEvent::User is 1000). Numbers missing here are never
// posted.
enum DevEventType {
    DevEvent_ConnectStatus = 1000,     // QDevDataEvent: connection status JSON
    DevEvent_SearchDevice = 1001,      // QDevDataEvent: one LAN search result
    DevEvent_Preview = 1003,           // QDevDataEvent: live preview status (session)
    DevEvent_RecordByDay = 1004,       // QDevDataEvent: record search by day (session)
    DevEvent_RecordByMonth = 1005,     // QDevDataEvent: record search by month (session)
    DevEvent_RemotePlayback = 1006,    // QDevDataEvent: remote and synchronous playback (session)
    DevEvent_AlarmReport = 1007,       // QAlaramEvent: binary report of a maker's device
    DevEvent_Upgrade = 1008,           // QDevDataEvent: firmware upgrade progress
    DevEvent_DownloadByFile = 1009,    // QDevDataEvent: download by file (session)
    DevEvent_DownloadByTime = 1010,    // QDevDataEvent: download by time (session)
    DevEvent_TalkToDevice = 1013,      // QDevDataEvent: talk with the device (session)
    DevEvent_TalkToChannel = 1014,     // QDevDataEvent: talk with one channel (session)
    DevEvent_QueryParam = 1027,        // QDevDataEvent: first tag, second result, reply JSON
    DevEvent_SetParam = 1028,          // QDevDataEvent: first tag, second result
    DevEvent_SimpleCommand = 1029,     // QDevDataEvent: first sub type, second result
    DevEvent_DeviceTable = 1030,       // QDataBaseEvent: TDevice job
    DevEvent_GroupTable = 1031,        // QDataBaseEvent: TGroup job
    DevEvent_GroupChannelTable = 1032, // QDataBaseEvent: TGroupChannel (and personnel) job
    DevEvent_FaceAlarm = 1033,         // QFaceAlarmEvent (or a bare QDevDataEvent): face alarm data, head JSON as message
    DevEvent_FaceParam = 1034,         // QDevDataEvent: face parameter data or status
    DevEvent_ConvertFile = 1035,       // QDevDataEvent: record file conversion progress
    DevEvent_LocalPlayback = 1036,     // QDevDataEvent: local record file playback status
    DevEvent_RenderPicture = 1037,     // QPicDataEvent: one rendered picture
    DevEvent_RemoteTest = 1038,        // QDevDataEvent: first result code, result text
    DevEvent_LoadFinished = 1039,      // plain QEvent to the main window
    DevEvent_LogRecords = 1040,        // QlogEvent of the log pages
    DevEvent_OtherVendorReport = 1043, // QDevDataEvent: kind name as message, report JSON
    DevEvent_ZTReport = 1044,          // QDevDataEvent: as 1043, the maker's devices
    DevEvent_AsyncJson = 1045,         // QDevDataEvent: handed over by a direct call, never posted
    DevEvent_LocalRecordSchedule = 1046, // QDataBaseEvent: TLocalRecordSchedule job
    DevEvent_LocalRecordIndex = 1047,  // QLocalPbDataEvent: a local record index job finished
    DevEvent_LocalMonthSearch = 1048,  // QLocalPbDataEvent: channel key, day bits
    DevEvent_EmapTable = 1049,         // QDataBaseEvent: TEmap job
    DevEvent_EmapObjectTable = 1050,   // QDataBaseEvent: TEmapObject job
    DevEvent_P2PServerStatus = 1051,   // QDevDataEvent: status text as message
    DevEvent_DelGroupChannelTable = 1052, // QDataBaseEvent: TDelGroupChannel job
    DevEvent_ImportChannels = 1054,    // QDataBaseEvent: channel import into the tree finished
};

// Text payloads and binary reports are cut at 4 MiB.
constexpr int kDevEventMaxPayload = 4 * 1024 * 1024;

// A general device result. The payload (text or bytes) is followed by two
// zero bytes, so a byte payload holding text reads as a C string.
class QDevDataEvent : public QEvent
{
public:
    QDevDataEvent(int type, const char* text, void* user);
    QDevDataEvent(int type, const char* message, const char* text, void* user);
    QDevDataEvent(int type, const char* data, int length, void* user);
    QDevDataEvent(int type, int first, int second, const char* text, void* user);
    QDevDataEvent(int type, const char* message, const char* data, int length, void* user);
    ~QDevDataEvent() override;
    QDevDataEvent(const QDevDataEvent&) = delete;
    QDevDataEvent& operator=(const QDevDataEvent&) = delete;

    // Null when the event carries no payload.
    const char* GetData() const;
    QString GetMsg() const;
    void* GetUser() const;
    // Bytes copied, not counting the two zero bytes.
    int GetLen() const;
    int GetFirst() const;
    int GetSecond() const;

private:
    void copyText(const char* text);
    void copyBytes(const char* data, int length);

    char* m_data = nullptr;
    QString m_msg;
    void* m_user = nullptr;
    int m_len = 0;
    int m_first = 0;
    int m_second = -1;
};

// A pushed face report, its head and body also read as JSON by the thread it
// came in on, so the receiver's thread takes the objects instead of parsing a
// report on every push. A head that is no JSON object reads as an empty one; a
// body that is no JSON document leaves bodyRead false. The body is read up to
// its first zero byte, as a C string.
class QFaceAlarmEvent : public QDevDataEvent
{
public:
    struct Json {
        QJsonObject head;
        QJsonObject body;
        bool bodyRead = false;
    };
    // Any thread; apart from the event so that a caller can read before it
    // takes a lock to post.
    static Json read(const char* message, const char* data, int length);

    QFaceAlarmEvent(const char* message, const char* data, int length, void* user, Json json);

    const QJsonObject& head() const { return m_json.head; }
    const QJsonObject& body() const { return m_json.body; }
    bool bodyRead() const { return m_json.bodyRead; }

private:
    Json m_json;
};

// A binary report of one of the maker's devices; always owns a buffer of at
// least two zero bytes.
class QAlaramEvent : public QEvent
{
public:
    QAlaramEvent(int type, int kind, char* data, int length, void* user);
    ~QAlaramEvent() override;
    QAlaramEvent(const QAlaramEvent&) = delete;
    QAlaramEvent& operator=(const QAlaramEvent&) = delete;

    int GetKind() const;
    const char* GetData() const;
    int GetLen() const;
    void* GetUser() const;

private:
    int m_kind = 0;
    char* m_data = nullptr;
    int m_len = 0;
    void* m_user = nullptr;
};

// The result of a database job; the operation codes are the posting table's.
class QDataBaseEvent : public QEvent
{
public:
    QDataBaseEvent(int type, int code, bool ok, void* user);
    QDataBaseEvent(int type, int code, bool ok, const QString& text, void* user);
    QDataBaseEvent(int type, int code, quint64 id, void* user);
    ~QDataBaseEvent() override;

    QString GetText() const;
    void* GetUser() const;
    bool GetResult() const;
    int GetCode() const;
    quint64 GetID() const;

private:
    QString m_text;
    void* m_user = nullptr;
    bool m_ok = false;
    int m_code = 0;
    quint64 m_id = 0;
};

// One rendered picture: exactly the given bytes, no terminator.
class QPicDataEvent : public QEvent
{
public:
    QPicDataEvent(int type, char* data, int length, quint64 value, void* user);
    ~QPicDataEvent() override;
    QPicDataEvent(const QPicDataEvent&) = delete;
    QPicDataEvent& operator=(const QPicDataEvent&) = delete;

    const char* GetData() const;
    int GetLen() const;
    void* GetUser() const;
    quint64 GetValue() const;

private:
    char* m_data = nullptr;
    int m_len = 0;
    void* m_user = nullptr;
    quint64 m_value = 0;
};

// Local playback and local recording progress.
class QLocalPbDataEvent : public QEvent
{
public:
    QLocalPbDataEvent(int type, quint64 first, quint64 second, void* user);
    ~QLocalPbDataEvent() override;

    void* GetUser() const;
    quint64 GetFirst() const;
    quint64 GetSecond() const;

private:
    void* m_user = nullptr;
    quint64 m_first = 0;
    quint64 m_second = 0;
};
