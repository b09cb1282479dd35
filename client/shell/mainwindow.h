// The main window (least form until the main window is built: an empty
// window with what start-up and shutdown need). Closing it asks for
// confirmation in account-login mode and then shuts everything down in order
// behind the close screen; in device-login mode it closes at once. Its
// destructor releases the SDKs and starts the two exit scripts.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "ztcloseflash.h"

class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs the event loop until the services are ready and more than 4000 ms
    // have passed, or until 600000 ms have passed (both shortened by
    // ZT_TIME_SCALE).
    void WaitForSplashsreen();
    bool getServiceState() const { return m_bServicesReady; }
    void setServiceState(bool ready) { m_bServicesReady = ready; }
    void onShowctrl() {}
    void showMaxReq();

    // The detached page windows (none in this form).
    QList<QWidget*> m_subWindows;
    ZtCloseFlash* closeFlash() const { return m_pCloseFlash; }

signals:
    void closeWindowRequest();

public slots:
    void closeWindowRespone();
    void quitMain();
    void OnStopWait();

protected:
    void closeEvent(QCloseEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void finalClose();

    bool m_bClosePending = true;
    bool m_bServicesReady = false;
    QPointer<ZtCloseFlash> m_pCloseFlash;
};
