// LAN device search objects. devBase::searchDev makes one per running search
// and registers it; each found device reaches the receiver as event 1001 with
// one result JSON (for the maker's devices the end of the search is one more
// event 1001 without payload). devBase::searchDevStop unregisters and deletes
// it; results the backend still sends afterwards are dropped.
#pragma once

#include "ztdevbase.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <map>
#include <mutex>

class searchBase : public QObject
{
    Q_OBJECT
public:
    searchBase(const _Search_Params_* params, QObject* parent);
    ~searchBase() override;

    virtual int searchStart(const char* json) = 0;
    virtual int modefyDev(const char* json) = 0;
    virtual int searchStop() = 0;
    // Posts QDevDataEvent(1001, result, user) to the receiver.
    virtual void searchDevs(const char* result);

    // The device's "API/Login/Range" probe for one search result (a found
    // device's JSON): built from its parsed "ip" and "web port", never from
    // the texts as they came; an invalid QUrl unless the address is dotted
    // IPv4 and the port lies in 1..65535.
    static QUrl loginRangeUrl(const QByteArray& result);

    // What the backend gets as user pointer: a number never reused, so a late
    // result of a stopped search cannot reach a new search at the same address.
    quintptr token() const { return m_token; }

    // Running searches (true while they may deliver), guarded by s_searchMutex.
    static std::mutex s_searchMutex;
    static std::map<searchBase*, bool> s_searchMaps;

protected:
    qint32 m_vendor = 0;
    QObject* m_receiver = nullptr;
    void* m_user = nullptr;
    const char* m_json = nullptr; // the caller's text, valid during searchDev only

private:
    quintptr m_token = 0;
};

class ztDevSearch : public searchBase
{
    Q_OBJECT
public:
    ztDevSearch(const _Search_Params_* params, QObject* parent);

    int searchStart(const char* json) override;
    int modefyDev(const char* json) override;
    int searchStop() override;

    static void SearchDevCallback(const char* result, void* token);
};
