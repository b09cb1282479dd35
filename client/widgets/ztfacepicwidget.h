// A picture shown scaled over the whole widget: face pictures, the About
// box's program icon. The picture arrives as encoded bytes (JPEG, PNG...);
// bytes that do not decode leave the widget empty.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

class ZTFacePicWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZTFacePicWidget(QWidget* parent = nullptr);

    // Decodes the bytes; true when they held a picture. Call update() to repaint.
    bool setPicData(const QByteArray& data);
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
