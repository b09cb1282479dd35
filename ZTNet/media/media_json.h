// JSON texts of the stream-protocol sessions: the SDK's one reader and writer.
#pragma once
#include "util/json.h"
