// What a video window's draw callback reads on the player's render thread:
// the window's modes, the session it draws on and the rectangles of the
// modes. The GUI thread writes it, holding the lock only to write; the
// callback takes one whole snapshot under the same lock and draws from the
// copy, so it never sees the flags of one moment with the rectangle or
// size of another, nor a handle after the window has let it go.
#pragma once

#include <QRect>
#include <QSize>

#include <mutex>

class ZtVideoDrawState
{
public:
    struct Snapshot {
        bool zoom = false;    // zoom mode: the zoom rectangle is drawn
        bool shot = false;    // region snapshot mode: the region is drawn
        bool fisheye = false; // the fisheye view draws no rectangle
        void* handle = nullptr; // the session drawn on; null: none
        void* facade = nullptr; // the window's device facade, opaque here
        int factory = 0;        // the player kind of a local file's session
        QRect zoomRect;
        QRect shotRect;
        QSize area;             // the video widget's size, in its pixels

        // The rectangle of the mode as fractions of the area (left, top,
        // right, bottom); false when there is nothing to draw.
        bool fractions(float& left, float& top, float& right, float& bottom) const;
    };

    void publish(const Snapshot& s);
    // Before the window closes its session: later snapshots have no handle.
    void clearHandle();
    Snapshot snapshot() const;

private:
    mutable std::mutex m_lock;
    Snapshot m_state;
};
