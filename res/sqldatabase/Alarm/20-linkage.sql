-- Alarm linkage: per channel and alarm type what the client does when the
-- alarm arrives. Rows of a channel are written when the channel is added;
-- a start fills in the rows of channels that have none (older files).
CREATE TABLE IF NOT EXISTS TChannelAlarmConfig (
    ID             INTEGER PRIMARY KEY AUTOINCREMENT,
    ChannelID      INTEGER NOT NULL DEFAULT 0,
    TriggerCapture INTEGER NOT NULL DEFAULT 0,
    TriggerRecord  INTEGER NOT NULL DEFAULT 0,
    TriggerPopup   INTEGER NOT NULL DEFAULT 0,
    TriggerSound   INTEGER NOT NULL DEFAULT 0,
    AlarmType      INTEGER NOT NULL DEFAULT 0,
    IntelligentBit INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS TChannelAlarmConfig_Channel ON TChannelAlarmConfig (ChannelID, AlarmType);

-- Named linkage strategies, their rows (one per alarm type) and the
-- channels bound to them.
CREATE TABLE IF NOT EXISTS TAlarmConfigStrategy (
    ID   INTEGER PRIMARY KEY AUTOINCREMENT,
    Name TEXT    NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS TAlarmConfig (
    ID                INTEGER PRIMARY KEY AUTOINCREMENT,
    StrategyID        INTEGER NOT NULL DEFAULT 0,
    TriggerCapture    INTEGER NOT NULL DEFAULT 0,
    TriggerRecord     INTEGER NOT NULL DEFAULT 0,
    TriggerRecordTime INTEGER NOT NULL DEFAULT 1,
    TriggerPopup      INTEGER NOT NULL DEFAULT 0,
    TriggerPopupTime  INTEGER NOT NULL DEFAULT 1,
    TriggerSound      INTEGER NOT NULL DEFAULT 0,
    SoundFilePath     TEXT    NOT NULL DEFAULT '',
    CapturePicCount   INTEGER NOT NULL DEFAULT 0,
    AlarmType         INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS TAlarmConfig_Strategy ON TAlarmConfig (StrategyID);
CREATE TABLE IF NOT EXISTS TChannelAlarmStrategy (
    ChannelID  INTEGER NOT NULL DEFAULT 0,
    StrategyID INTEGER NOT NULL DEFAULT 0
);
