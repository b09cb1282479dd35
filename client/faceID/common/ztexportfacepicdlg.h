// Copies picture records (snapped faces, snapped objects or playback
// pictures) into image files named after the user's choice: "<folder>/<name>
// [_i].<ext>". Each picture is decoded through the bounded decoder and
// written in the chosen format on the dialog's own disk worker, one at a
// time; Cancel, or closing the frame, stops before the next picture.
#pragma once

#include "widget_dialogbase.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <atomic>

class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class ZtFileWorker;

class ZTExportFacePicDlg : public Widget_DialogBase
{
    Q_OBJECT
public:
    ZTExportFacePicDlg(QList<QJsonObject> pictures, QWidget* parent = nullptr);
    ~ZTExportFacePicDlg() override;

    // Face snapshots ("FaceImage"), else objects ("ObjectImage"); playback
    // pictures ("Image", else "image") take precedence.
    bool m_bFacePic = true;
    bool m_bPlaybackPic = false;
    void setPlayBackPicMode(bool on) { m_bPlaybackPic = on; }
    void setFaceFlag(bool face) { m_bFacePic = face; }
    bool faceFlag() const { return m_bFacePic; }

    const QList<QJsonObject>& pictures() const { return m_pictures; }
    QLineEdit* pathEdit() const { return m_pLineeditPath; }
    QToolButton* startButton() const { return m_pStart; }
    QToolButton* cancelButton() const { return m_pBtnCancel; }
    QToolButton* pathButton() const { return m_pSelPath; }
    QProgressBar* progressBar() const { return m_pProgressBar; }
    int written() const { return m_nWritten; }
    int done() const { return m_nDone; }
    // The file the picture of index i goes to for a chosen path.
    static QString targetPath(const QString& picked, int index);
    // The picture text of a record for the kinds.
    static QString pictureOf(const QJsonObject& record, bool playback, bool face);

    void OnExportFacePic(QString name, QString extension, QString folder);

public slots:
    void browse();
    void start();
    void stop();

signals:
    void exportPicPro(bool written);
    void SendStopExport();
    // The export ended (all processed, or stopped) with this many written.
    void exportFinished(int written);

private:
    void progress(bool ok);
    void stopped();

    QList<QJsonObject> m_pictures;
    QString m_strPath;
    int m_nDone = 0;
    int m_nWritten = 0;
    std::atomic<bool> m_bStop{false};
    ZtFileWorker* m_pDisk = nullptr;
    QLabel* m_plabPlease = nullptr;
    QLineEdit* m_pLineeditPath = nullptr;
    QToolButton *m_pSelPath = nullptr, *m_pStart = nullptr, *m_pBtnCancel = nullptr;
    QProgressBar* m_pProgressBar = nullptr;
};
