#include "ztdevevents.h"

#include "ztjsonparse.h"
#include "zttsan.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

char* copyWithTerminator(const char* data, int length)
{
    char* buffer = new char[size_t(length) + 2];
    std::memcpy(buffer, data, size_t(length));
    buffer[length] = 0;
    buffer[length + 1] = 0;
    return buffer;
}

} // namespace

// --- QDevDataEvent -----------------------------------------------------------

QDevDataEvent::QDevDataEvent(int type, const char* text, void* user)
    : QEvent(QEvent::Type(type))
    , m_user(user)
{
    copyText(text);
    ZT_TSAN_RELEASE(this);
}

QDevDataEvent::QDevDataEvent(int type, const char* message, const char* text, void* user)
    : QEvent(QEvent::Type(type))
    , m_msg(QString::fromLatin1(message))
    , m_user(user)
{
    copyText(text);
    ZT_TSAN_RELEASE(this);
}

QDevDataEvent::QDevDataEvent(int type, const char* data, int length, void* user)
    : QEvent(QEvent::Type(type))
    , m_user(user)
{
    copyBytes(data, length);
    ZT_TSAN_RELEASE(this);
}

QDevDataEvent::QDevDataEvent(int type, int first, int second, const char* text, void* user)
    : QEvent(QEvent::Type(type))
    , m_user(user)
    , m_first(first)
    , m_second(second)
{
    copyText(text);
    ZT_TSAN_RELEASE(this);
}

QDevDataEvent::QDevDataEvent(int type, const char* message, const char* data, int length, void* user)
    : QEvent(QEvent::Type(type))
    , m_msg(QString::fromLatin1(message))
    , m_user(user)
{
    copyBytes(data, length);
    ZT_TSAN_RELEASE(this);
}

QDevDataEvent::~QDevDataEvent()
{
    delete[] m_data;
}

QFaceAlarmEvent::Json QFaceAlarmEvent::read(const char* message, const char* data, int length)
{
    Json json;
    // A device that repeats a key in every push would leak through Qt's own
    // parser at each one.
    json.head = parseDeviceJson(QByteArray(message ? message : "")).object();
    const int bodyLength = data && length > 0 ? int(qstrnlen(data, uint(length))) : 0;
    QJsonParseError error{};
    const QJsonDocument doc = parseDeviceJson(QByteArray::fromRawData(data ? data : "", bodyLength), &error);
    json.bodyRead = error.error == QJsonParseError::NoError;
    if (json.bodyRead)
        json.body = doc.object();
    return json;
}

QFaceAlarmEvent::QFaceAlarmEvent(const char* message, const char* data, int length, void* user, Json json)
    : QDevDataEvent(DevEvent_FaceAlarm, message, data, length, user)
    , m_json(std::move(json))
{
    ZT_TSAN_RELEASE(this);
}

void QDevDataEvent::copyText(const char* text)
{
    if (!text)
        return;
    // A text without terminator within 4 MiB is cut there.
    const int length = int(strnlen(text, size_t(kDevEventMaxPayload)));
    m_data = copyWithTerminator(text, length);
    m_len = length;
}

void QDevDataEvent::copyBytes(const char* data, int length)
{
    // An answer the SDK did not read (past its largest) comes without bytes
    // and keeps the size it announced.
    if (!data && length > 0)
        m_len = length;
    if (!data || length <= 0)
        return;
    m_data = copyWithTerminator(data, length);
    m_len = length;
}

const char* QDevDataEvent::GetData() const { return m_data; }
QString QDevDataEvent::GetMsg() const { return m_msg; }
void* QDevDataEvent::GetUser() const { return m_user; }
int QDevDataEvent::GetLen() const { return m_len; }
int QDevDataEvent::GetFirst() const { return m_first; }
int QDevDataEvent::GetSecond() const { return m_second; }

// --- QAlaramEvent ------------------------------------------------------------

QAlaramEvent::QAlaramEvent(int type, int kind, char* data, int length, void* user)
    : QEvent(QEvent::Type(type))
    , m_kind(kind)
    , m_user(user)
{
    int n = std::clamp(length, 0, kDevEventMaxPayload);
    if (!data)
        n = 0;
    m_data = new char[size_t(n) + 2]();
    if (n > 0)
        std::memcpy(m_data, data, size_t(n));
    m_len = n;
    ZT_TSAN_RELEASE(this);
}

QAlaramEvent::~QAlaramEvent()
{
    delete[] m_data;
}

int QAlaramEvent::GetKind() const { return m_kind; }
const char* QAlaramEvent::GetData() const { return m_data; }
int QAlaramEvent::GetLen() const { return m_len; }
void* QAlaramEvent::GetUser() const { return m_user; }

// --- QDataBaseEvent ----------------------------------------------------------

QDataBaseEvent::QDataBaseEvent(int type, int code, bool ok, void* user)
    : QEvent(QEvent::Type(type))
    , m_user(user)
    , m_ok(ok)
    , m_code(code)
{
    ZT_TSAN_RELEASE(this);
}

QDataBaseEvent::QDataBaseEvent(int type, int code, bool ok, const QString& text, void* user)
    : QEvent(QEvent::Type(type))
    , m_text(text)
    , m_user(user)
    , m_ok(ok)
    , m_code(code)
{
    ZT_TSAN_RELEASE(this);
}

QDataBaseEvent::QDataBaseEvent(int type, int code, quint64 id, void* user)
    : QEvent(QEvent::Type(type))
    , m_user(user)
    , m_code(code)
    , m_id(id)
{
    ZT_TSAN_RELEASE(this);
}

QDataBaseEvent::~QDataBaseEvent() = default;

QString QDataBaseEvent::GetText() const { return m_text; }
void* QDataBaseEvent::GetUser() const { return m_user; }
bool QDataBaseEvent::GetResult() const { return m_ok; }
int QDataBaseEvent::GetCode() const { return m_code; }
quint64 QDataBaseEvent::GetID() const { return m_id; }

// --- QPicDataEvent -----------------------------------------------------------

QPicDataEvent::QPicDataEvent(int type, char* data, int length, quint64 value, void* user)
    : QEvent(QEvent::Type(type))
    , m_user(user)
    , m_value(value)
{
    if (data && length > 0) {
        m_data = new char[size_t(length)];
        std::memcpy(m_data, data, size_t(length));
        m_len = length;
    }
    ZT_TSAN_RELEASE(this);
}

QPicDataEvent::~QPicDataEvent()
{
    delete[] m_data;
}

const char* QPicDataEvent::GetData() const { return m_data; }
int QPicDataEvent::GetLen() const { return m_len; }
void* QPicDataEvent::GetUser() const { return m_user; }
quint64 QPicDataEvent::GetValue() const { return m_value; }

// --- QLocalPbDataEvent -------------------------------------------------------

QLocalPbDataEvent::QLocalPbDataEvent(int type, quint64 first, quint64 second, void* user)
    : QEvent(QEvent::Type(type))
    , m_user(user)
    , m_first(first)
    , m_second(second)
{
    ZT_TSAN_RELEASE(this);
}

QLocalPbDataEvent::~QLocalPbDataEvent() = default;

void* QLocalPbDataEvent::GetUser() const { return m_user; }
quint64 QLocalPbDataEvent::GetFirst() const { return m_first; }
quint64 QLocalPbDataEvent::GetSecond() const { return m_second; }
