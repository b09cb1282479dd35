/*
 * Defines the "zentor" logging category, enabled from info level up.
 */
#include "ztdebuglog.h"

Q_LOGGING_CATEGORY(ztDebugLog, "zentor", QtInfoMsg)
