#include "preview_sink.h"

// One start of the transport's threads for the whole test program.
static ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new transport_env);
