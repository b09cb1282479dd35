// Release guards of the SDKs. Each flag reads 1 ("released") from program
// load; start-up clears it just before it initialises its SDKs, and whoever
// releases first (the main window's destructor, an early way out of main, or
// the exit-time clean-up registered at initialisation) sets it again. So
// every SDK is released once per process, and never before it was started.
#pragma once

extern int s_global_init_lib;       // player and network SDKs
extern int s_global_onvif_init_lib; // ONVIF SDK

namespace ZtSdkGuard {
// The SDKs' diagnostic lines go to the client's debug lines ("zentor"
// category) while those are on, at every level; with them off the SDKs log
// nothing. Read once per call (initAll calls it).
void followDebugLines();
// Network SDK, player SDK (application type 4, draw type 0, no decoder
// folder), ONVIF SDK, in this order.
void initAll();
// ZTPlayDeinitPlayLib then ZTNetRelease, when not yet released.
void releasePlayerAndNet();
// ZTOnvifRelease, when not yet released.
void releaseOnvif();
} // namespace ZtSdkGuard
