// The device's remote settings window: the parameter pages of the device
// (client/parampages) until the web client's view joins it. The calls other
// windows make are counted.
#pragma once

#include <QList>
#include <QSize>
#include <QWidget>

class DeviceIteminfo;
class ZtParamView;

class ztWebPage : public QWidget
{
    Q_OBJECT
public:
    explicit ztWebPage(QWidget* parent);

    void setDev(DeviceIteminfo* device);
    // Shows the device's pages and opens the first (motion detection).
    void startPage(int mode, const QString& company, const QString& language, int clientType);
    int closeJsonHandle() { ++m_nCloseJson; return 0; }
    void startOrstopStream(bool stop) { m_streamCalls.append(stop); }
    ZtParamView* paramView() const { return m_pView; }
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
    void SendChangeSize(int width, int height) { m_size = QSize(width, height); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ZtParamView* m_pView = nullptr;
    bool m_bForce = false;
};
