-- The client's own logs. Times are "yyyy-MM-dd hh:mm:ss" texts, so text
-- order is time order; searches and the keeping-time deletion go by time.

-- Alarm log: the ids a row carries depend on its level (user; group; device;
-- channel). LogType is the alarm sub type; Content a number of the writer.
CREATE TABLE TAlarmLog (
    ID             INTEGER PRIMARY KEY AUTOINCREMENT,
    UserID         INTEGER NOT NULL DEFAULT 0,
    GroupID        INTEGER NOT NULL DEFAULT 0,
    GroupDeviceID  INTEGER NOT NULL DEFAULT 0,
    GroupChannelID INTEGER NOT NULL DEFAULT 0,
    HappenTime     TEXT    NOT NULL DEFAULT '',
    LogType        INTEGER NOT NULL DEFAULT 0,
    Content        INTEGER NOT NULL DEFAULT 0,
    Comment        TEXT    NOT NULL DEFAULT ''
);
CREATE INDEX TAlarmLog_Time ON TAlarmLog (HappenTime);
CREATE INDEX TAlarmLog_User ON TAlarmLog (UserID);

-- System log: logins, log-offs, screen lock, log searches and exports,
-- account changes.
CREATE TABLE TSystemLog (
    ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    UserID     INTEGER NOT NULL DEFAULT 0,
    HappenTime TEXT    NOT NULL DEFAULT '',
    LogType    INTEGER NOT NULL DEFAULT 0,
    Content    INTEGER NOT NULL DEFAULT 0,
    Comment    TEXT    NOT NULL DEFAULT ''
);
CREATE INDEX TSystemLog_Time ON TSystemLog (HappenTime);
CREATE INDEX TSystemLog_User ON TSystemLog (UserID);

-- Operation log: the names are kept with the row (the objects may be gone
-- when it is read). Content is the manner (add, delete, ...). -1 is no id.
CREATE TABLE TOperationLog (
    ID             INTEGER PRIMARY KEY AUTOINCREMENT,
    UserID         INTEGER NOT NULL DEFAULT -1,
    GroupID        INTEGER NOT NULL DEFAULT -1,
    GroupChannelID INTEGER NOT NULL DEFAULT -1,
    HappenTime     TEXT    NOT NULL DEFAULT '',
    LogType        INTEGER NOT NULL DEFAULT 0,
    Content        INTEGER NOT NULL DEFAULT 0,
    Comment        TEXT    NOT NULL DEFAULT '',
    UserName       TEXT    NOT NULL DEFAULT '',
    GroupName      TEXT    NOT NULL DEFAULT '',
    ChannelName    TEXT    NOT NULL DEFAULT '',
    DeviceName     TEXT    NOT NULL DEFAULT ''
);
CREATE INDEX TOperationLog_Time ON TOperationLog (HappenTime);
CREATE INDEX TOperationLog_User ON TOperationLog (UserID);
