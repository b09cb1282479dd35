// The debug lines of the AI setup and people-counting pages: off unless
// QT_LOGGING_RULES turns "zentor.ai.scene.debug" on. A line names a request
// or reply by its index and size, never by its body (pictures ride in it).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAiScene)
