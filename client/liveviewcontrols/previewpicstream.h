// A small picture of a channel with two draggable labels standing for the
// camera's own on-screen text: the channel name and the date and time. The
// owner hands in pictures and the time, and reads the label positions back
// in widget coordinates (converting them to the camera's frame is its job).
#pragma once

#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class devBase;

class PreviewPicStream : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewPicStream(QWidget* parent = nullptr);

    // Encoded picture bytes (JPEG, or the player's top-down BMP); a repaint
    // is scheduled only when they decode.
    void drawPic(const unsigned char* data, int length);
    void drawPic(QImage image);
    void InitPos(QString name, QPoint namePos, QPoint timePos);
    void SetChnName(QString name);
    void InitFormat(int dateIndex, int clock);
    void SetApiTimeFormat(int clock, QString dateFormatName);
    // The time label for the video settings dialog and for the remote
    // parameter page's own patterns.
    void UpdataTime(QDateTime time);
    void UpdataTimeEx(QDateTime time);
    void HideName(bool visible);
    void HideTime(bool visible);
    void HideOrShowLab(bool visible);
    void setPreviewID(devBase* device, void* session);

    // Decodes picture bytes; the player's BMP rows are packed, which Qt's
    // reader would take as padded.
    static QImage decode(const unsigned char* data, int length);
    // (x, y) kept inside a widget of size area for a label of size label.
    static QPoint ModifyPoint(QPoint p, QSize label, QSize area);

    QPoint m_namePos, m_timePos;
    int m_nDateIndex = 0;
    int m_nClock = 0;
    QLabel* nameLabel() const { return m_pNameLab; }
    QLabel* timeLabel() const { return m_pTimeLab; }
    const QImage& picture() const { return m_image; }
    devBase* device() const { return m_pDev; }
    void* session() const { return m_pSession; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // The time label is refitted to each new text, so dragging and clamping
    // use the size it has on the screen.
    void setTimeText(const QString& text);

    QImage m_image;
    QLabel* m_pNameLab = nullptr;
    QLabel* m_pTimeLab = nullptr;
    QRect m_nameRect, m_timeRect;
    bool m_bNameMode = false;
    QString m_strDateFormat = QStringLiteral("YYYY-MM-DD");
    bool m_bDrag = false;
    int m_nWhich = -1;
    QPoint m_lastPos;
    devBase* m_pDev = nullptr;
    void* m_pSession = nullptr;
};
