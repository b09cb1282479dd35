// The picture viewer of the picture playback page: one picture at its own
// size, in a dialog frame.
#pragma once

#include "widget_dialogbase.h"

#include <QByteArray>

class QLabel;

class ztOpenPlayBackPic : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ztOpenPlayBackPic(QWidget* parent = nullptr);
    void showPic(const QByteArray& image);
    QLabel* pictureLabel() const { return m_pLabel; }

private:
    QLabel* m_pLabel = nullptr;
};
