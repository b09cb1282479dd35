-- Attendance: the rules (one basic-rules row, the overtime levels, the
-- holidays, the leave groups and their leave types), the personnel taken
-- from the devices' face libraries, their corrections and the board themes.
-- Face and device ids are 64-bit integers. The start-up repair makes these
-- tables in older files with the same statements (ztattendanceschema.cpp).
CREATE TABLE TAttendanceBasicRules (Weekend_settings INTEGER NOT NULL DEFAULT 0, Late INTEGER NOT NULL DEFAULT 0, Leave_early INTEGER NOT NULL DEFAULT 0, No_sign_in INTEGER NOT NULL DEFAULT 0, Not_signed_out INTEGER NOT NULL DEFAULT 0, On_duty_time TEXT DEFAULT '', Off_duty_time TEXT DEFAULT '', Out_effective_time TEXT DEFAULT '-', In_effective_time TEXT DEFAULT '-');
CREATE TABLE TAttendanceOvertimeSetting (Overtime_level INTEGER NOT NULL DEFAULT 0, Level_state INTEGER NOT NULL DEFAULT 0, Mon TEXT DEFAULT '', Tue TEXT DEFAULT '', Wed TEXT DEFAULT '', Thu TEXT DEFAULT '', Fri TEXT DEFAULT '', Sat TEXT DEFAULT '', Sun TEXT DEFAULT '', Hour_ratio REAL NOT NULL DEFAULT 0, Weekend_overtime INTEGER NOT NULL DEFAULT 0);
CREATE TABLE TAttendanceHolidaySetting (Holiday TEXT DEFAULT '', Days INTEGER NOT NULL DEFAULT 0, Holiday_type INTEGER NOT NULL DEFAULT 0, Date TEXT DEFAULT '', Grade INTEGER NOT NULL DEFAULT 0, Annual_cycle INTEGER NOT NULL DEFAULT 0);
CREATE TABLE TAttendanceLeaveSetting (Leave_Type TEXT DEFAULT '');
CREATE TABLE TAttendanceType (L_Type TEXT DEFAULT '', Type TEXT DEFAULT '');
CREATE TABLE TPersonnelManagement (ID INTEGER PRIMARY KEY AUTOINCREMENT, FACENAME TEXT DEFAULT '', GRPID INTEGER NOT NULL DEFAULT 0, SEX INTEGER NOT NULL DEFAULT 0, AGE INTEGER NOT NULL DEFAULT 0, IDCODE TEXT DEFAULT '', PHONE TEXT DEFAULT '', FEATURE TEXT DEFAULT '', FTVERION INTEGER NOT NULL DEFAULT 0, DeviceID INTEGER NOT NULL DEFAULT 0, FACEID INTEGER NOT NULL DEFAULT 0);
CREATE INDEX TPersonnelManagementDeviceID ON TPersonnelManagement (DeviceID);
CREATE TABLE TAttendanceFillCheck (ID INTEGER PRIMARY KEY AUTOINCREMENT, personID INTEGER NOT NULL DEFAULT 0, StartTime TEXT DEFAULT '', EndTime TEXT DEFAULT '', MainType TEXT DEFAULT '', SubType TEXT DEFAULT '', Remark TEXT DEFAULT '');
CREATE INDEX TAttendanceFillCheckPersonID ON TAttendanceFillCheck (personID);
CREATE TABLE TAttendanceScene (ID INTEGER PRIMARY KEY AUTOINCREMENT, DeviceID INTEGER NOT NULL DEFAULT 0, ThemeName TEXT DEFAULT '', GroupIDList TEXT DEFAULT '', ChannelIDList TEXT DEFAULT '');
