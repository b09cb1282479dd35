#include "media/media_session.h"

#include "media/media_handles.h"

void MediaSession::Shutdown()
{
    media_handles::take(handle_, kind());
    Stop();
}
