#pragma once

class QDate;

// Writes the demo's attendance rules to the open "base"; 0 on success.
int demoAttendance(const QDate& today);
