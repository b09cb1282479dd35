// The attendance tables of "base" (rules, personnel, corrections, board
// themes) as the template makes them, for the start-up repair of files made
// before they existed.
#pragma once

#include <QStringList>

class QSqlQuery;

namespace ztAttendanceSchema {

// The schema version of a "base" that has the attendance tables.
constexpr int kVersion = 2;

// The template's CREATE statements, in its order.
QStringList createStatements();

// Makes every attendance table (and its index) the file lacks and raises the
// file's user version to kVersion. Runs on a query of its own inside the
// repair's job: its probes fail on purpose.
void createMissingTables(QSqlQuery* query);

} // namespace ztAttendanceSchema
