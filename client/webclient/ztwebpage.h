// The device's remote settings window: the web client's body (the view
// library registers its body maker at start) draws the device's settings
// from the parameter forms. A window without a body only says so. The
// calls other windows make are counted.
#pragma once

#include <QList>
#include <QSize>
#include <QWidget>

#include <functional>

class DeviceIteminfo;
class QLabel;

// The web client's body: the web view with its start, cookies and size
// reports. It lives in the view library so that ztclient does not load the
// web engine.
class ztWebBody : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void setDev(DeviceIteminfo* device) = 0;
    virtual void startPage(int vendor, const QString& company, const QString& language, int clientType) = 0;
    virtual void SendChangeSize(int width, int height) = 0;
    virtual int closeJsonHandle() { return 0; }
    virtual void startOrstopStream(bool) {}
    // Whether the window may close: asks first when the client holds
    // unsaved edits; done(true) closes. done may run later, never twice.
    virtual void askLeave(std::function<void(bool)> done) { done(true); }
};

// window: the ztWebPage the body fills; host: its parent (null when free-standing).
using ztWebBodyMaker = ztWebBody* (*)(QWidget* window, QWidget* host);
void ztSetWebBodyMaker(ztWebBodyMaker maker);
ztWebBodyMaker ztWebBodyMakerFn();
// Defined by the view library: registers its body maker.
void ztRegisterWebWindow();

class ztWebPage : public QWidget
{
    Q_OBJECT
public:
    // web: take the web client's body when a maker is registered.
    explicit ztWebPage(QWidget* parent, bool web = false);

    void setDev(DeviceIteminfo* device);
    // Shows the device's pages and opens the first (motion detection).
    void startPage(int mode, const QString& company, const QString& language, int clientType);
    int closeJsonHandle()
    {
        ++m_nCloseJson;
        return m_pBody ? m_pBody->closeJsonHandle() : 0;
    }
    void startOrstopStream(bool stop)
    {
        m_streamCalls.append(stop);
        if (m_pBody)
            m_pBody->startOrstopStream(stop);
    }
    ztWebBody* webBody() const { return m_pBody; }
    // Closes without asking about unsaved edits (the owner's tab closes).
    void forceClose();

    DeviceIteminfo* m_pDevice = nullptr;
    int m_nStarts = 0;
    int m_startMode = -1;
    QString m_company;
    QString m_language;
    int m_clientType = -2;
    int m_nCloseJson = 0;
    QSize m_size;
    QList<bool> m_streamCalls;

signals:
    void webPageClose();

public slots:
    void SendChangeSize(int width, int height)
    {
        m_size = QSize(width, height);
        if (m_pBody)
            m_pBody->SendChangeSize(width, height);
    }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_pNoBody = nullptr; // without a web body: what the window cannot show
    ztWebBody* m_pBody = nullptr;
    bool m_bForce = false;
    bool m_bLeaveAsked = false; // the body's question is on its way
    bool m_bLeaveAgreed = false;
};
