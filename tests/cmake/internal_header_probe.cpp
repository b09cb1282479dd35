// Compiled only by the build-rule tests: the connection header is an
// internal of the network SDK.
#include "conn/dev_connection.h"
