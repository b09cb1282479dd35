// The picture viewer: a path box with its browser above one local picture,
// stretched to a fixed 800 x 600 area. The content of a dialog frame that its
// callers make (the file search panel modally, the alarm panel without
// blocking).
#pragma once

#include "widget_dialogbase.h"

#include <QPixmap>
#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class ZtFileComboBox;

class Widget_Menu_OpenPicture : public Widget_DialogBase
{
    Q_OBJECT
public:
    Widget_Menu_OpenPicture(QObject* owner, QWidget* parent);

    // Pictures above this many pixels are refused before they are decoded:
    // decoding allocates four bytes per pixel.
    static constexpr qint64 kMaxPixels = 50LL * 1000 * 1000;

    void openNewPicture(const QString& file);
    QPixmap pixmap() const { return m_pixmap; }

public slots:
    void OpenFile(QString file);

private:
    void InitWindows();
    // The picture of a file, or a null one with the reason shown.
    QPixmap loadPicture(const QString& file);

    QVBoxLayout* m_pVerticalLayout = nullptr;
    QHBoxLayout* m_pHorizontalLayout = nullptr;
    ZtFileComboBox* m_pSelectPicture = nullptr;
    QLabel* m_pShowPictureLabel = nullptr;
    QPixmap m_pixmap;
};
