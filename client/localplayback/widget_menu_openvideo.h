// The local record player with its play list (least form until local
// playback is built: it keeps the files it is handed and plays none).
#pragma once

#include "widget_dialogbase.h"

#include <QStringList>

class QLabel;

class Widget_Menu_OpenVideo : public Widget_DialogBase
{
    Q_OBJECT
public:
    Widget_Menu_OpenVideo(QObject* owner, QWidget* parent);

    // Adds the file to the play list and plays it.
    void setFileName(const QString& file);
    QStringList playList() const { return m_files; }
    int closes() const { return m_nCloses; }

public slots:
    void closeRsp() { ++m_nCloses; }

private:
    QLabel* m_pTitle = nullptr;
    QStringList m_files;
    int m_nCloses = 0;
};
