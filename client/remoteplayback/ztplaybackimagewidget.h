// One picture of the picture playback page: thumbnail, time, channel, check
// box and a download button. The current tile (pressed or downloaded last)
// carries the highlight border.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFrame>
#include <QJsonArray>
#include <QString>

class QCheckBox;
class QLabel;
class SSToolButton;
class ZTFacePicWidget;

class ZTPlayBackImageWidget : public QFrame
{
    Q_OBJECT
public:
    // A picture of a face-session reply: 0-based channel, time as six
    // numbers (year - 2000, month, day, hour, minute, second).
    ZTPlayBackImageWidget(const QByteArray& image, int channel, const QJsonArray& time, QWidget* parent);
    // A picture of the HTTP API: channel and time as the device wrote them.
    ZTPlayBackImageWidget(const QByteArray& image, const QString& channel, const QString& time, QWidget* parent);
    ~ZTPlayBackImageWidget() override;

    bool isSelPic() const;
    void setChkState(bool on);
    void DrawColorRect();
    static ZTPlayBackImageWidget* currentTile();

    QString title() const { return m_strTitle; }
    QString timeLabelText() const;
    const QByteArray& image() const { return m_image; }
    // The title of the viewer and the stem of a download's name.
    QString viewerTitle() const;
    // The file name of a download at nowMs: the picture's date and time as
    // digits and "_" only; a time that does not read as one gives the local
    // clock's, so a device's text never becomes part of a path.
    QString downloadFileName(qint64 nowMs, const QString& suffix) const;
    // The full path of the last successful download.
    QString lastDownload() const { return m_strLastDownload; }
    QCheckBox* checkBox() const { return m_CheSelbox; }
    SSToolButton* downloadButton() const { return m_pBtnDownload; }

    // "yyyy/MM/dd hh:mm:ss" and its kin: the moment, or an invalid one.
    static QDateTime parseDeviceTime(const QString& text);

public slots:
    void DownLoadPic();

signals:
    void sendImageChkStatus(int state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void build();

    QByteArray m_image;
    QString m_strTitle;
    int m_nChannel = -1;
    QDateTime m_time;
    QString m_strTime;
    bool m_bSdk = false;
    QString m_strLastDownload;
    QLabel* m_pLabTime = nullptr;
    QCheckBox* m_CheSelbox = nullptr;
    ZTFacePicWidget* m_pPlayBackPic = nullptr;
    QLabel* m_pLabChannel = nullptr;
    SSToolButton* m_pBtnDownload = nullptr;
};
