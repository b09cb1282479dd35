-- Channels of deleted devices, so that what they recorded and logged can
-- still be searched: the TGroupChannel values of each channel (its ID as
-- GroupChID) with the names its group and device had. The device deletion
-- writes them in its own transaction; rows are never removed.
CREATE TABLE TDelGroupChannel (
    GroupChID  INTEGER NOT NULL DEFAULT 0,
    Name       TEXT    NOT NULL DEFAULT '',
    GroupID    INTEGER NOT NULL DEFAULT 0,
    DeviceID   INTEGER NOT NULL DEFAULT 0,
    NO         INTEGER NOT NULL DEFAULT 0,
    StreamType INTEGER NOT NULL DEFAULT 0,
    Reserve2   INTEGER NOT NULL DEFAULT 0,
    GroupName  TEXT    NOT NULL DEFAULT '',
    DeviceName TEXT    NOT NULL DEFAULT ''
);
