// zt_devsim --fleet: many identities, each with a profile and an account of
// its own, and per-identity commands read from standard input.
#pragma once

namespace zt_devsim_cli {

extern const char* const kFleetUsage;

// Runs the fleet until stopped (*stop set, or end of input with --commands);
// the exit status.
int run_fleet(int argc, char** argv, volatile int* stop);

} // namespace zt_devsim_cli
