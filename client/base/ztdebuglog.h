// The client's debug lines: off unless switched on, e.g.
// QT_LOGGING_RULES="zentor.debug=true", so that a normal run writes only its
// diagnostic lines (qInfo and above) on standard error. Defined here, not in
// a source file, so that the device access layer and the tree nodes, which
// are libraries of their own, write to the same category.
#pragma once

#include <QLoggingCategory>

inline const QLoggingCategory& ztDebugLog()
{
    static const QLoggingCategory category("zentor", QtInfoMsg);
    return category;
}
