// The modal "please wait" box: a rounded, partly transparent grey box with
// an animated loading picture, put over a page while a long request runs.
// The page starts it, runs it with exec(), and ends it by taking it away from
// its parent, stopping and deleting it.
#pragma once

#include <QDialog>

class QLabel;
class QMovie;
class QToolButton;

class WaitingDialog : public QDialog
{
    Q_OBJECT
public:
    // Mode 1 hides the close button (the pages always pass 1).
    WaitingDialog(QWidget* parent, int mode);
    ~WaitingDialog() override;

    void Start();
    void Stop();

    // Runs a box centred on (x, y) modally while slot holds it; a second
    // call while one runs does nothing.
    static void runCentred(WaitingDialog*& slot, QWidget* parent, int x, int y);
    // Ends the modal run of the box in slot and deletes it once its exec()
    // (which may still be on the stack below the caller) has returned.
    static void finish(WaitingDialog*& slot);
    bool isStopped() const { return m_bStopped; }
    QMovie* movie() const { return m_pMovie; }
    QToolButton* closeButton() const { return m_pCloseBtn; }

signals:
    void canselProcessReq();

private slots:
    void on_closeBtn_clicked();

public slots:
    // Ends the box; one not on screen yet ends once it is (see below).
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A modal box asks for the keyboard when it is shown and gets it once
    // it is mapped; taken away before that, the late request finds no
    // window (an X error on the console). A quick request's box therefore
    // ends only once it is on screen.
    bool m_bDonePending = false;
    int m_pendingResult = 0;
    QLabel* m_pImage = nullptr;
    QLabel* m_pLabel = nullptr;
    QToolButton* m_pCloseBtn = nullptr;
    QMovie* m_pMovie = nullptr;
    bool m_bStopped = true;
};
