#include "rtsp/onvifStream.h"

#include "rtsp/StreamEvent.h"

std::shared_ptr<StreamEvent> onvifStream::s_eventStream;

onvifStream::~onvifStream() = default;

// The RTSP client is not part of this SDK yet: a preview cannot be opened.
std::shared_ptr<onvifStream> onvifStream::start_stream(const ZTNetPreviewParam&, const ZTNetConnectParam&,
                                                       const streamInfo&)
{
    return nullptr;
}

void onvifStream::stop_stream(std::shared_ptr<onvifStream>& owner) { owner.reset(); }

void onvifStream::start_connect(bool) {}
