// The scene pictures of the occupancy board as a 4 x 4 grid of thumbnails:
// select with clicks, control-clicks and drags, add one file, delete the
// selection, preview one enlarged. The page does the device exchange and
// answers each with a fresh picture set.
#pragma once

#include "widget_dialogbase.h"

#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QRect>

class QLabel;
class QPushButton;

class ztSceneImageWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ztSceneImageWidget(QWidget* parent);

    void getImageMap(QMap<QString, QByteArray> pictures);
    void updateState(int mode);
    QStringList selectedNames() const;
    QStringList names() const { return m_pictures.keys(); }
    QByteArray pictureData(const QString& name) const { return m_pictures.value(name); }
    QRect cellOf(const QString& name) const { return m_cells.value(name); }
    // Where a thumbnail of that size is drawn in the cell at `origin`.
    static QRect thumbnailTarget(const QPoint& origin, const QSize& picture);
    // A device picture decoded through the one bounded decoder; null when it fails.
    static QImage decode(const QByteArray& base64);

    QLabel* m_LabHint = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnDelete = nullptr;

public slots:
    void mouseDoubleSlot();
    void deleteBtnClicked();
    void addBtnClicked();
    // The add path after the file was chosen (the button asks for it first).
    void addFile(const QString& path);

signals:
    void addImage(QString name, QString data, QWidget* sender);
    void deleteImage(QStringList names, QWidget* sender);
    void mouseDoubleSig();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void init();
    void createConnect();

    QPoint m_pressPoint;
    QPoint m_endPoint;
    QPixmap m_grid;
    bool m_dirty = true;
    QMap<QString, bool> m_selected;
    QMap<QString, QRect> m_cells;
    QMap<QString, QByteArray> m_pictures;
};
