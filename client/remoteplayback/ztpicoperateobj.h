// Picture playback over a device's face-parameter session (devices without
// an HTTP API): one request per page of 30 pictures, the reply parsed into
// the page's picture objects. One per process; it keeps the last search so
// that later pages reuse it. GUI thread only.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class DeviceIteminfo;

class ZTPicOperateObj : public QObject
{
    Q_OBJECT
public:
    explicit ZTPicOperateObj(QObject* parent) : QObject(parent) {}

    static constexpr int kPageSize = 30;

    void SetPicPlayBackParam(const QString& startTime, const QString& endTime, const QJsonArray& channels,
                             unsigned long long typeBits, DeviceIteminfo* device);
    // Sends the request of one page; false when nothing could be sent.
    bool getPlayBackPicForPage(int page);
    // The request text of one page, as sent.
    QByteArray pageRequest(int page) const;
    void ParseJsonData(const char* text, int length, DeviceIteminfo* device);

    const QList<QJsonObject>& results() const { return m_results; }
    int totalCount() const { return m_nTotal; }

signals:
    void updatePicPageCountReq(int count);
    void updatePlayBackPicForPageReq();

protected:
    void customEvent(QEvent* event) override;

private:
    QList<QJsonObject> m_results;
    int m_nTotal = 0;
    QString m_strStart, m_strEnd;
    QJsonArray m_channels;
    unsigned long long m_typeBits = 0;
    QPointer<DeviceIteminfo> m_pDevice;
};
