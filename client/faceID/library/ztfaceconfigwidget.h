// The face picture of the group face editor's details panel: the picture
// drawn over the whole widget, and a menu (left or right click) to take a new
// one from a picture file or from the device's snapped faces.
#pragma once

#include <QByteArray>
#include <QWidget>

class ztPopMenuWidget;

class ztFaceConfigWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ztFaceConfigWidget(QWidget* parent);

    void setPicName(QByteArray bytes);
    QByteArray getPicName() const { return m_picture; }
    ztPopMenuWidget* menu() const { return m_pMenu; }

signals:
    void getLocalPicture();
    void getRemotePicture();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QByteArray m_picture;
    ztPopMenuWidget* m_pMenu = nullptr;
};
