// The map of a channel group with its cameras (least form until the group
// map is built: an empty area; it asks the device nothing).
#pragma once

#include <QObject>
#include <QWidget>

// The map data of the selected group (least form: holds nothing yet).
class ztSceneSingleEmap : public QObject
{
    Q_OBJECT
public:
    explicit ztSceneSingleEmap(QObject* parent) : QObject(parent) {}
};

class ztSceneGroupEmap : public QWidget
{
    Q_OBJECT
public:
    explicit ztSceneGroupEmap(QWidget* parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(245, 247, 248));
        setPalette(pal);
    }

signals:
    void SendSetEmapSig();
};
