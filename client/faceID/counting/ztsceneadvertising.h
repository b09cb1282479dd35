// The occupancy board of a counting scene, for a screen at the entrance:
// the scene pictures in turn on the left with the scene's title, and on the
// right the green or red person or vehicle, the prompt and the available,
// stay, enter and exit counts.
#pragma once

#include "ztscenecounts.h"

#include <QImage>
#include <QMap>
#include <QTimer>
#include <QWidget>

class QLabel;

class ztSceneAdvertising : public QWidget
{
    Q_OBJECT
public:
    explicit ztSceneAdvertising(QWidget* parent);

    void setScenedata(const QString& enter, const QString& exit, const QString& stay, const QString& available,
                      const QString& title);
    void setnumber(const displayNumbar* record);
    void setCurIcon(const QPixmap* pixmap);
    void setImageMap(const QMap<QString, QByteArray>& pictures);
    void setCurImageConfig(bool keepAspect, int seconds);
    void openOrcloseTimer(bool on);

    // Where a picture of `image` size lands in a picture area of `area` size.
    static QRect pictureTarget(const QSize& area, const QSize& image, bool keepAspect);

    bool isRotating() const { return m_timer.isActive(); }
    int rotationInterval() const { return m_timer.interval(); }
    QString currentName() const { return m_curName; }
    const QImage& currentImage() const { return m_curImage; }
    QString iconName() const { return m_iconName; }

    QWidget* m_pWidImage = nullptr;
    QLabel* m_pLabCh_2 = nullptr;
    QLabel* label_2 = nullptr; // the icon
    QLabel* m_pLabPlease_2 = nullptr;
    QLabel* m_pIntAvailable_2 = nullptr;
    QLabel* m_pLabAvailable_2 = nullptr;
    QLabel* m_pIntStay_2 = nullptr;
    QLabel* m_pLabStay_2 = nullptr;
    QLabel* m_pIntEnter_2 = nullptr;
    QLabel* m_pLabEnter_2 = nullptr;
    QLabel* m_pIntExit_2 = nullptr;
    QLabel* m_pLabExit_2 = nullptr;

signals:
    void exitFullScreen();

public slots:
    void setNextImage();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setIcon(const QString& name);
    void showPicture(const QString& name, const QByteArray& base64);

    QTimer m_timer;
    quint32 m_nInterval = 0;
    bool m_bKeepAspect = false;
    QByteArray m_curPicture;
    QMap<QString, QByteArray> m_pictures;
    QString m_curName; // the rotation position; empty: none
    bool m_bHasPosition = false;
    // The current picture decoded once when it becomes current, not at
    // every paint; null when it did not decode.
    QImage m_curImage;
    QString m_iconName;
    bool m_bIconShown = false; // label_2 shows m_iconName
};
