-- Local recording: the manual record index, the record strategies, the
-- channels' schedule rows and the channels that hold alarm or manual
-- recordings. The per-day index tables are made by the client.
CREATE TABLE IF NOT EXISTS TLocalManualRecordFileInfo (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  GroupDevId INTEGER,
  ChannelId INTEGER,
  filePath TEXT,
  StartTime TEXT,
  EndTime TEXT,
  Factory INTEGER
);
CREATE INDEX IF NOT EXISTS TLocalManualRecordFileInfo_Channel ON TLocalManualRecordFileInfo (ChannelId, StartTime);

CREATE TABLE IF NOT EXISTS TLocalRecordStrategy (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Name TEXT,
  LocalRecordStreamType INTEGER,
  RecordType INTEGER,
  TemplateType INTEGER,
  SundayPlan TEXT,
  MondayPlan TEXT,
  TuesdayPlan TEXT,
  WednesdayPlan TEXT,
  ThursdayPlan TEXT,
  FridayPlan TEXT,
  SaturdayPlan TEXT,
  switchFileTime INTEGER
);

CREATE TABLE IF NOT EXISTS TLocalRecordSchedule (
  ChannelID INTEGER,
  StrategyID INTEGER,
  IsChecked INTEGER,
  IsStart INTEGER
);

CREATE TABLE IF NOT EXISTS TAlarmAndManualSchedule (
  ChannelID INTEGER,
  IsChecked INTEGER,
  IsStart INTEGER
);
