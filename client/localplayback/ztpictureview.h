// The thumbnails of a file search, one page at a time: snapshots as
// themselves, record files as their snapshot under a play mark. Selection by
// click, Control-click and rubber band; the file work is the search panel's,
// reached through the signals. GUI thread only.
#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QAction;
class ztPopMenuWidget;

class ZTPictureView : public QWidget
{
    Q_OBJECT
public:
    explicit ZTPictureView(QWidget* parent);
    ~ZTPictureView() override;

    void setViewType(unsigned isVideo, unsigned fileType);
    void addFiles(const QStringList& files);
    void clear();
    void setPageCount();
    int curPage() const { return m_curPage; }
    int pageCount() const { return m_pageCount; }
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    QStringList files() const { return m_fileList; }
    QStringList getSelectedFiles() const;
    QString createSnapImage(const QString& file) const;
    // The rectangle of a cell of the shown page, by position.
    QRect cellRect(int position) const { return m_cellRects.value(position); }
    ztPopMenuWidget* menu() const { return m_menu; }
    QSize minimumSizeHint() const override;

signals:
    void pageCountChanged(int count);
    void curPageChanged(int page);
    void mouseClicked(const QString& file);
    void mouseDoubleClicked(const QString& file);
    void ActionDelFileTrigger();
    void ActionCopyFileTrigger();

public slots:
    void removePictures(const QStringList& files);
    void setCurPage(int page);
    void showInFolder(bool checked = false);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int capacity() const { return m_rows * m_cols; }
    // Cells holding a file on the shown page.
    int shownCells() const;
    // The shown cell under a point, or -1.
    int cellAt(const QPoint& pos) const;
    QString fileAt(int position) const;
    void showPage(int page);

    int m_rows = 0;
    int m_cols = 0;
    int m_curPage = -1;
    int m_pageCount = 0;
    int m_spacing = 9;
    unsigned m_isVideo = 0;
    unsigned m_fileType = 1;
    bool m_showPlayMark = false;
    bool m_pressed = false;
    QSize m_cellSize{186, 137};
    QSize m_markSize{38, 38};
    QPoint m_pressPos;
    QStringList m_fileList;
    QList<int> m_selected;
    QVector<QRect> m_cellRects;
    QMap<int, QImage> m_thumbCache;
    ztPopMenuWidget* m_menu = nullptr;
};
