// The face picture cell of a board card: a themed frame with the picture
// stretched inside it, 10 px of frame left on every side.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

class ztAISceneAttendancepic : public QWidget
{
    Q_OBJECT
public:
    explicit ztAISceneAttendancepic(QWidget* parent);

    // Decoded once here (device bytes, through the bounded decoder), unless
    // given decoded; bytes that do not decode leave the empty frame.
    void setImage(QByteArray picture, const QImage* decoded = nullptr);
    const QImage& image() const { return m_image; }
    int decodes() const { return m_nDecodes; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setBackground();
    QSize m_backgroundSize; // the size the background was drawn for

    QByteArray m_picture;
    QImage m_image;
    int m_nDecodes = 0;
    bool m_bPictureSet = false;
};
