// The rate gate of the rule editors' live pictures: a player thread's
// picture passes only when more than the gap has gone since the last one
// taken through the same gate, and is then posted to the session's
// receiver while the session is still registered, so that once a stream
// is stopped nothing more reaches its receiver.
#pragma once

#include <QtGlobal>

#include <atomic>

class DeviceIteminfo;
class QObject;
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

    using Callback = void (*)(const PICTURE_RENDER_INFO*, void*);
    // Opens the channel's picture stream without a view (the sub stream
    // where the channel has one), counting its start as the last picture;
    // the session or null, and in `facade` the facade that opened it.
    void* open(DeviceIteminfo* device, int channel, QObject* receiver, Callback callback, void*& facade);
    // Stops it through the facade that opened it (a new login's facade
    // never had it) and clears both.
    static void close(DeviceIteminfo* device, void*& handle, void*& facade);

    static qint64 nowMs();

private:
    const qint64 m_gap;
    std::atomic<qint64> m_last{0};
};
