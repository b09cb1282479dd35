-- Local accounts of the client and their feature rights (1 granted, 0 not).
-- Password holds the salted hash of the password ("pbkdf2-sha256$..."),
-- LastLoginPwd a copy of it from the last login (rows of older versions may
-- still hold the reversible form until their next login); an account always
-- has a password.
CREATE TABLE TUser (
    ID             INTEGER PRIMARY KEY AUTOINCREMENT,
    Name           TEXT    NOT NULL UNIQUE,
    Password       TEXT    NOT NULL CHECK (Password <> ''),
    Type           INTEGER NOT NULL DEFAULT 1,
    LoginTimes     INTEGER NOT NULL DEFAULT 0,
    LastLoginTime  TEXT    NOT NULL DEFAULT '',
    DeviceOP       INTEGER NOT NULL DEFAULT 1,
    GroupOP        INTEGER NOT NULL DEFAULT 1,
    LogOP          INTEGER NOT NULL DEFAULT 1,
    EmapOP         INTEGER NOT NULL DEFAULT 1,
    LocalRecScheOP INTEGER NOT NULL DEFAULT 1,
    AlarmConfig    INTEGER NOT NULL DEFAULT 1,
    GetReportOP    INTEGER NOT NULL DEFAULT 1,
    AutoLogin      INTEGER NOT NULL DEFAULT 0,
    RememberPwd    INTEGER NOT NULL DEFAULT 0,
    PwdLength      INTEGER NOT NULL DEFAULT 0,
    LastLoginPwd   TEXT    NOT NULL DEFAULT '',
    VehicleOP      INTEGER NOT NULL DEFAULT 1,
    FaceOP         INTEGER NOT NULL DEFAULT 1,
    AISearchOP     INTEGER NOT NULL DEFAULT 1,
    DataAnalyzeOP  INTEGER NOT NULL DEFAULT 1,
    TopologyOP     INTEGER NOT NULL DEFAULT 1,
    AttendanceOP   INTEGER NOT NULL DEFAULT 1,
    AISceneOP      INTEGER NOT NULL DEFAULT 1,
    AIConfigOP     INTEGER NOT NULL DEFAULT 1
);
