/*
 * Defines the log category once; QtInfoMsg leaves its debug lines off.
 */
#include "ztailog.h"

Q_LOGGING_CATEGORY(lcAiScene, "zentor.ai.scene", QtInfoMsg)
