// A picture shown scaled over the whole widget: face pictures, the About
// box's program icon. The picture arrives as encoded bytes from a device or
// a file, so it is decoded through the bounded decoder: only the formats the
// owner accepts (JPEG and PNG unless set), only after its declared size
// passed the bound; bytes that do not decode leave the widget empty.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QWidget>

class ZTFacePicWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZTFacePicWidget(QWidget* parent = nullptr);

    // Decodes the bytes; true when they held a picture. Call update() to repaint.
    bool setPicData(const QByteArray& data);
    const QImage& picture() const { return m_picture; }
    // The formats accepted (zt::PictureFormat bits).
    void setPictureFormats(int formats) { m_formats = formats; }
    // A decoded picture larger than this is kept scaled down to it (it is
    // only ever painted into the widget); an empty size keeps it whole.
    void setKeptSize(const QSize& size) { m_keptSize = size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    int m_formats;
    QSize m_keptSize;
};
