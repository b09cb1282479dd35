// Playback (811) and channel (812) thumbnails of the simulated device: per
// requested entry the picture information, then the picture as a frame, and
// an end mark after the last entry.
#include "private_media.h"

#include <cstring>

namespace zt_devsim {

namespace {

constexpr uint16_t kPlayback = 811;
constexpr uint32_t kPlaybackEntry = 48, kChannelEntry = 56;
constexpr uint32_t kPlaybackInfo = 112, kChannelInfo = 40;

// Playback information: length, picture flag, kind, and from offset 16 the
// record the picture answers (as requested, 48 bytes).
Bytes info_of(bool playback, const ThumbnailAnswer& a, const uint8_t* entry)
{
    Bytes info(playback ? kPlaybackInfo : kChannelInfo, 0);
    put_u32(info.data(), uint32_t(info.size()));
    if (playback) {
        put_u32(info.data() + 4, a.picture ? 1 : 0);
        info[8] = a.kind;
        if (!a.no_record_echo)
            std::memcpy(info.data() + 16, entry, kPlaybackEntry);
    } else {
        put_u32(info.data() + 12, a.picture ? 1 : 0);
        info[17] = a.kind;
    }
    if (a.info_length && a.info_length < info.size())
        info.resize(a.info_length);
    return info;
}

} // namespace

void serve_thumbnails(UnitLink& link, const MsgHead& open, const Bytes& payload, const std::vector<ThumbnailAnswer>& answers)
{
    const bool playback = open.type == kPlayback;
    const size_t entry = playback ? kPlaybackEntry : kChannelEntry;
    const size_t n = payload.size() / entry;
    for (size_t i = 0; i < n && !answers.empty(); ++i) {
        const ThumbnailAnswer& a = answers[i % answers.size()];
        if (a.cut_before) {
            link.close();
            return;
        }
        if (!a.frame_first && !link.unit(5, info_of(playback, a, payload.data() + i * entry)))
            return;
        if (a.picture || a.frame_first) {
            FrameInfo fi;
            fi.kind = 'I';
            fi.codec = 4;
            fi.number = int32_t(i + 1);
            Bytes frame = make_frame(fi, a.data);
            if (a.length_mismatch)
                put_u32(frame.data() + 12, uint32_t(a.data.size() + 1));
            if (!link.unit(0, frame))
                return;
        }
        if (a.frame_first && !link.unit(5, info_of(playback, a, payload.data() + i * entry)))
            return;
    }
    link.unit(3, {});
    link.hold();
}

} // namespace zt_devsim
