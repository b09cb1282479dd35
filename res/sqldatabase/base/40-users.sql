-- Users and rights: channel rights, the administrator's security answers and
-- the remembered logins of the login dialog.

-- Which of eight operations a user may perform on a channel (1 granted,
-- 0 not; any other value reads as granted). GroupChannelID is the ID of the
-- channel in TGroupChannel. No row means no right at all.
CREATE TABLE TChannelRight (
    UserID         INTEGER NOT NULL,
    GroupChannelID INTEGER NOT NULL,
    LiveView       INTEGER NOT NULL DEFAULT 1,
    PTZControl     INTEGER NOT NULL DEFAULT 1,
    Capture        INTEGER NOT NULL DEFAULT 1,
    Record         INTEGER NOT NULL DEFAULT 1,
    Playback       INTEGER NOT NULL DEFAULT 1,
    DownloadRecord INTEGER NOT NULL DEFAULT 1,
    RemoteRecord   INTEGER NOT NULL DEFAULT 1,
    LocalPlayBack  INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX TChannelRight_User ON TChannelRight (UserID, GroupChannelID);

-- The administrator's answers to the two security questions, in the order
-- of the questions; Answer holds the salted hash of the answer.
CREATE TABLE TUserPwdSecurity (
    QuestionID INTEGER NOT NULL,
    Answer     TEXT    NOT NULL
);

-- Remembered device logins of the device-login page. Password holds the
-- reversible stored form (the password must be sent to the device again).
-- realport: the port the last login used, -1 when it must be found again.
CREATE TABLE TDevForCMSLogin (
    ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    IP         TEXT    NOT NULL DEFAULT '',
    Port       INTEGER NOT NULL DEFAULT 0,
    User       TEXT    NOT NULL DEFAULT '',
    Password   TEXT    NOT NULL DEFAULT '',
    RemeberPwd INTEGER NOT NULL DEFAULT 0,
    LastLogin  INTEGER NOT NULL DEFAULT 0,
    newP2PID   TEXT,
    realport   INTEGER DEFAULT -1
);

-- Remembered account names.
CREATE TABLE TUserForCMSLogin (
    Name TEXT NOT NULL
);
