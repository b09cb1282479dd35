// The device's stored pictures over the private protocol: 111/104 lists the
// pictures of a channel within a span, 111/105 deletes them. The pictures are
// those the device serves on its picture sockets (MediaSessions).
#include "features_io.h"

#include "zt_devsim/media_sessions.h"

#include <ctime>

namespace zt_devsim {

namespace {

constexpr uint16_t kSearch = 111, kPictureSearch = 104, kPictureDelete = 105;
constexpr size_t kCondition = 136, kEntry = 28;

void put_time(uint8_t* p, uint64_t us)
{
    const time_t t = time_t(us / 1000000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    put_u16(p, uint16_t(tm.tm_year + 1900));
    p[2] = uint8_t(tm.tm_mon + 1);
    p[3] = uint8_t(tm.tm_mday);
    p[4] = uint8_t(tm.tm_hour);
    p[5] = uint8_t(tm.tm_min);
    p[6] = uint8_t(tm.tm_sec);
    p[7] = 0;
}

} // namespace

bool handle_picture_search(Features::Impl& f, FeatureIo& io, const Message& m)
{
    if (m.type != kSearch || (m.sub != kPictureSearch && m.sub != kPictureDelete))
        return false;
    uint16_t ack = 0;
    Bytes out;
    int channel = 0;
    uint64_t from = 0, to = 0;
    if (m.payload.size() < kCondition || !f.media) {
        ack = 1;
    } else {
        const uint8_t* q = m.payload.data();
        channel = int(get_u32(q));
        from = get_datetime_us(q + 4);
        to = get_datetime_us(q + 12) + 999999; // the end second is whole
        if (m.sub == kPictureSearch)
            for (const auto& pic : f.media->pictures(channel)) {
                if (pic.first < from || pic.first > to)
                    continue;
                Bytes e(kEntry, 0);
                put_u32(e.data(), uint32_t(kEntry));
                put_time(e.data() + 4, pic.first);
                put_time(e.data() + 12, pic.first);
                put_u32(e.data() + 24, uint32_t(pic.second.size()));
                out.insert(out.end(), e.begin(), e.end());
            }
    }
    if (!f.scripted(io, m.type, ack, out))
        return true;
    // A refused deletion keeps the pictures.
    if (m.sub == kPictureDelete && ack == 0)
        f.media->remove_pictures(channel, from, to);
    io.reply(ack, ack == 0 ? out : Bytes());
    return true;
}

} // namespace zt_devsim
