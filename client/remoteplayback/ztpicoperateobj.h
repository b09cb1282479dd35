// The picture playback object (least form until remote playback is built):
// it keeps the texts of the face-session events of picture playback that
// reach it, for the picture playback window, which is not built yet.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class ZTPicOperateObj : public QObject
{
    Q_OBJECT
public:
    explicit ZTPicOperateObj(QObject* parent) : QObject(parent) {}

    QList<QByteArray> m_sessionEvents;

protected:
    void customEvent(QEvent* event) override;
};
