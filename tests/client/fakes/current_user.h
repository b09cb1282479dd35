// The logged-in operator of a window test: the super user, or a sub user
// whose rights on each channel the test chooses (a sub user's stored rights
// are read from the working base database, so one must be open). The user
// is logged out again when the object goes.
#pragma once

class ztChannelData;

namespace zt_fake {

class CurrentUser
{
public:
    explicit CurrentUser(bool superUser = true);
    ~CurrentUser();
    CurrentUser(const CurrentUser&) = delete;
    CurrentUser& operator=(const CurrentUser&) = delete;

    struct ChannelRights {
        bool liveView = true;
        bool capture = true;
        bool record = true;
        bool playback = true;
        bool ptz = true;
        bool localRecordSchedule = true;
    };
    // A sub user's rights on the channel (replacing earlier ones).
    void setRights(ztChannelData* channel, const ChannelRights& rights);
};

} // namespace zt_fake
