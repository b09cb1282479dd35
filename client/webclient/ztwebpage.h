// The device's web client page (a plain page until the web client is built) (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"
#include <QList>
#include <QSize>

class DeviceIteminfo;

class ztWebPage : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ztWebPage(QWidget* parent) : ZtTitleOnlyPage(219, parent) {}

    void setDev(DeviceIteminfo* device) { m_pDevice = device; }
    void startPage(int mode, const QString& company, const QString& language, int clientType)
    {
        m_nStarts++;
        m_startMode = mode;
        m_company = company;
        m_language = language;
        m_clientType = clientType;
    }
    int closeJsonHandle() { ++m_nCloseJson; return 0; }
    void startOrstopStream(bool stop) { m_streamCalls.append(stop); }

    DeviceIteminfo* m_pDevice = nullptr;
    int m_nStarts = 0;
    int m_startMode = -1;
    QString m_company;
    QString m_language;
    int m_clientType = -2;
    int m_nCloseJson = 0;
    QSize m_size;
    QList<bool> m_streamCalls;

public slots:
    void SendChangeSize(int width, int height) { m_size = QSize(width, height); }
};
