// Debug lines of our own, beside the diagnostic lines the program is known
// by (those stay on qDebug): off unless switched on, e.g.
// QT_LOGGING_RULES="zentor.debug=true".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(ztDebugLog)
