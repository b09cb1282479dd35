// Export of pictures to files (least form of the face library's export
// dialog: the playback-picture mode only). The user picks a target path;
// the files are written on a worker thread, "<folder>/<name>[_i].<suffix>".
#pragma once

#include "widget_dialogbase.h"

#include <QJsonObject>
#include <QList>

#include <atomic>

class QLabel;
class QLineEdit;
class QPushButton;
class QThread;

class ZTExportFacePicDlg : public Widget_DialogBase
{
    Q_OBJECT
public:
    ZTExportFacePicDlg(const QList<QJsonObject>& pictures, QWidget* parent = nullptr);
    ~ZTExportFacePicDlg() override;

    void setPlayBackPicMode(bool on) { m_bPlayBackPic = on; }
    // true: snapped faces (their "FaceImage"); false: human and vehicle objects.
    void setFaceFlag(bool face) { m_bFace = face; }
    bool faceFlag() const { return m_bFace; }
    const QList<QJsonObject>& pictures() const { return m_pictures; }
    QLineEdit* pathEdit() const { return m_pEditPath; }
    QPushButton* startButton() const { return m_pBtnStart; }
    int written() const { return m_nWritten; }
    bool running() const { return m_pThread != nullptr; }
    // The path a picture of the list goes to.
    static QString targetPath(const QString& picked, int index);

public slots:
    void browse();
    void start();
    void stop();

signals:
    void exportFinished(int written);

private:
    void progress(int done, bool ok);

    QList<QJsonObject> m_pictures;
    bool m_bPlayBackPic = false;
    bool m_bFace = true;
    QLineEdit* m_pEditPath = nullptr;
    QPushButton* m_pBtnBrowse = nullptr;
    QPushButton* m_pBtnStart = nullptr;
    QPushButton* m_pBtnStop = nullptr;
    QLabel* m_pLabProgress = nullptr;
    QThread* m_pThread = nullptr;
    std::atomic<bool> m_bStop{false};
    int m_nWritten = 0;
};
