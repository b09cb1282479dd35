// A map's picture, decoded once and shared by the view and its overview.
// The file is user input: only JPEG or PNG by content, and the size its
// header declares is checked against a bound before a pixel is decoded. The
// size is known at once, so the view's geometry never waits; a large plan
// decodes on a pool thread and ready() says when it can be painted.
#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSize>

class ZTEmapPicture : public QObject
{
    Q_OBJECT
public:
    explicit ZTEmapPicture(QObject* parent = nullptr);

    // The bound of a map picture: an 8192 x 8192 plan still loads.
    static constexpr int kMaxSide = 16384;
    static constexpr qint64 kMaxPixels = 8192LL * 8192LL;
    static constexpr qint64 kMaxBytes = 512LL * 1024 * 1024;
    // Declared sizes up to this many pixels decode on the calling thread.
    static constexpr qint64 kInlinePixels = 4LL * 1024 * 1024;
    static constexpr QSize kThumbSize{210, 180};

    // Starts reading the file. False when its header is not a JPEG or PNG
    // header or its size is beyond the bound: the picture is then empty.
    bool load(const QString& path);
    // The size the header declared; empty when refused or failed.
    QSize size() const { return m_size; }
    bool isReady() const { return m_ready; }
    bool isFailed() const { return m_failed; }
    const QPixmap& pixmap() const { return m_pixmap; }
    // The copy scaled to the overview's frame.
    const QPixmap& thumbnail() const { return m_thumb; }

signals:
    void ready();
    // The picture turned out unreadable after its size was known: it is
    // empty now.
    void failed();

private:
    void finish(int generation, QImage image, QImage thumb, bool ok);

    QSize m_size;
    QPixmap m_pixmap;
    QPixmap m_thumb;
    bool m_ready = false;
    bool m_failed = false;
    int m_generation = 0;
};
