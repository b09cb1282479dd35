// The rate gate of the rule editors' live pictures: a player thread's
// picture passes only when more than the gap has gone since the last one
// taken through the same gate, and is then posted to the session's
// receiver while the session is still registered, so that once a stream
// is stopped nothing more reaches its receiver.
#pragma once

#include <QtGlobal>

#include <atomic>

struct PICTURE_RENDER_INFO;

class ZtPictureGate
{
public:
    explicit ZtPictureGate(qint64 gapMs) : m_gap(gapMs) {}

    // The stream's start counts as the last picture.
    void restart();
    // True (and the picture counted) when more than the gap has passed; any thread.
    bool take();
    // take(), then the picture posted as DevEvent_RenderPicture to the
    // receiver of the session `user` names, if that session still runs.
    void pass(const PICTURE_RENDER_INFO* info, void* user);

    static qint64 nowMs();

private:
    const qint64 m_gap;
    std::atomic<qint64> m_last{0};
};
