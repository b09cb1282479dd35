// How the attendance models show a person's details without reaching a
// page: the face pages install the host that opens the detail dialog, as the
// shell installs ZTShellHost. Without a host nothing is shown.
#pragma once

class ZTPersonData;

class ZTAttendanceDetailHost
{
public:
    virtual ~ZTAttendanceDetailHost() = default;

    static ZTAttendanceDetailHost* instance();
    // The last installation holds; null removes the host. Not owned.
    static void install(ZTAttendanceDetailHost* host);

    // Shows the person in a modal detail dialog; returns when it closed.
    virtual void showPersonDetail(ZTPersonData* person) = 0;
};
