// A user-defined split-screen layout and its cells (made by the custom
// layout editor, kept in "screen.xml").
#pragma once

#include <QRect>
#include <QString>
#include <QVector>

class ztCustomScreen
{
public:
    struct ScreenInfo {
        qint32 value = 1;       // non-zero where a window starts; 0 covered
        qint32 rowSpan = 1;
        qint32 columnSpan = 1;
        qint32 right_line = 0;  // 1: the border to the right lies inside a window
        qint32 buttom_line = 0; // 1: the border below lies inside a window
        QRect rect;             // on the editor's canvas only
    };

    QString m_name;
    int m_nRows = 3;
    int m_nColumns = 3;
    QVector<ScreenInfo> m_screens;
};
