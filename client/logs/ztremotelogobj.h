// The search of the logs a device keeps itself, for one device, time span
// and main type, in the form the device takes: its HTTP JSON API, an
// asynchronous JSON query over the private protocol, or a query of the
// device-log parameter page. The rows reach the receiver (the log page) as
// one QlogEvent, newest first. Also owns the texts of the devices'
// operation codes, which the alarm handling uses too.
//
// Chunks of the asynchronous form arrive on an SDK thread; they are parsed
// there into a chunk of their own and posted to the main thread tagged with
// their query, so one list belongs to one query: a new search ends the old
// query, whose late chunks are dropped.
#pragma once

#include "ztlogbaseclass.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

class DeviceIteminfo;

class ZTRemoteLogObj : public QObject
{
    Q_OBJECT
public:
    explicit ZTRemoteLogObj(QObject* receiver);
    ~ZTRemoteLogObj() override;

    bool OnSearchLog(QDateTime start, QDateTime end, int mainType, DeviceIteminfo* device, int mainTypeIndex);
    bool SearchLogByAsyn(QDateTime start, QDateTime end, int mainType);
    bool SearchLogByBlock(QDateTime start, QDateTime end, int mainType);

    static void LogDataCallBack(const char* data, int length, void* user);

    // One entry of each form; null when the entry is dropped.
    ZTLogBaseClass* ParseLogJsonObj(const QJsonObject& entry) const;
    ZTLogBaseClass* ParseLogJsonObjEx(const QJsonObject& entry) const;
    static void ParseLogJsonObj4Intelligent(const QJsonObject& subInfo, QString& time, QString& content);
    static QString getLogTypeStr(const QJsonObject& entry, QString& channel, bool fromSubInfo);
    static QString getLogTypeStr4Intelligent(const QJsonObject& subInfo, QString& channel);
    static QString getAPILogType(const QString& mainTypeName);

    static void initOpert();
    static QString getOpert(int code);

    // Whether an asynchronous query is open.
    bool queryOpen() const { return m_handle != nullptr; }
    // The tag the parameter-page search waits for (0: none).
    int pageSearchTag() const { return m_blockTag; }
    // Event type of a parsed chunk on its way to the main thread.
    static constexpr int kChunkEvent = 1041 + 7700;

public slots:
    void ParseRomoteObj(int index, QJsonObject reply, int status);

protected:
    void customEvent(QEvent* event) override;

private:
    void closeQuery();
    void deliver();
    QString deviceName() const;

    QObject* m_pReceiver = nullptr;
    DeviceIteminfo* m_pDevice = nullptr;
    void* m_handle = nullptr;
    quint64 m_queryId = 0;
    int m_blockTag = 0; // the tag of the parameter-page search waiting, 0 none
    QList<ZTLogBaseClass*> m_results;
    QStringList m_httpTypes;

    static QStringList m_OperatrionLs;
};
