-- Configured devices. User and Password hold the 44-character stored form
-- (empty when the device has none); GroupID is the ID of the device's own
-- group. AnalogNum, WebPort, MediaPort and EnableHttpCheck are the columns
-- the start-up repair adds to older files.
CREATE TABLE TDevice (
    ID              INTEGER PRIMARY KEY AUTOINCREMENT,
    Name            TEXT    NOT NULL DEFAULT '',
    Address         TEXT    NOT NULL DEFAULT '',
    DeviceID        TEXT    NOT NULL DEFAULT '',
    IDType          INTEGER NOT NULL DEFAULT 0,
    Port            INTEGER NOT NULL DEFAULT 0,
    User            TEXT    NOT NULL DEFAULT '',
    Password        TEXT    NOT NULL DEFAULT '',
    ChannelNum      INTEGER NOT NULL DEFAULT 0,
    IsVirtualDevice INTEGER NOT NULL DEFAULT 0,
    FactoryType     INTEGER NOT NULL DEFAULT 0,
    encode          INTEGER NOT NULL DEFAULT 1,
    AgreementType   TEXT    NOT NULL DEFAULT '',
    EquipmentType   TEXT    NOT NULL DEFAULT '',
    LoginType       INTEGER NOT NULL DEFAULT 0,
    P2PID           TEXT    NOT NULL DEFAULT '',
    GroupID         INTEGER NOT NULL DEFAULT 0,
    SupportFaceOP   INTEGER NOT NULL DEFAULT 0,
    AnalogNum       INTEGER DEFAULT 0,
    WebPort         INTEGER DEFAULT 80,
    MediaPort       INTEGER DEFAULT 9000,
    EnableHttpCheck INTEGER DEFAULT 1
);

-- Groups of the group and channel tree. Group 1 is the top group. Path is
-- kept by the triggers below, never written by the program: the IDs from the
-- top of the hierarchy down to the group, each followed by "/", so a group's
-- Path is a prefix of the Path of every group below it and of no other.
CREATE TABLE TGroup (
    ID       INTEGER PRIMARY KEY AUTOINCREMENT,
    Name     TEXT    NOT NULL DEFAULT '',
    parentID INTEGER NOT NULL DEFAULT 0,
    Path     TEXT    NOT NULL DEFAULT ''
);
CREATE INDEX TGroupPath ON TGroup (Path);

-- A row that comes with its Path (a copy of another base.db, merged row by
-- row in any order) keeps it; the program's own inserts leave it empty.
CREATE TRIGGER TGroupPathOnInsert AFTER INSERT ON TGroup
WHEN NEW.Path = ''
BEGIN
    UPDATE TGroup
       SET Path = COALESCE((SELECT p.Path FROM TGroup p WHERE p.ID = NEW.parentID AND p.ID <> NEW.ID), '')
                  || NEW.ID || '/'
     WHERE ID = NEW.ID;
END;

-- A group cannot move below itself: its subtree would lose its place.
CREATE TRIGGER TGroupNoCycle BEFORE UPDATE OF parentID ON TGroup
WHEN NEW.parentID <> OLD.parentID
 AND (NEW.parentID = OLD.ID
      OR substr((SELECT p.Path FROM TGroup p WHERE p.ID = NEW.parentID), 1, length(OLD.Path)) = OLD.Path)
BEGIN
    SELECT RAISE(ABORT, 'a group cannot move below itself');
END;

-- Moving a group moves the Path of its whole subtree.
CREATE TRIGGER TGroupPathOnMove AFTER UPDATE OF parentID ON TGroup
WHEN NEW.parentID <> OLD.parentID
BEGIN
    UPDATE TGroup
       SET Path = COALESCE((SELECT p.Path FROM TGroup p WHERE p.ID = NEW.parentID), '')
                  || NEW.ID || '/' || substr(Path, length(OLD.Path) + 1)
     WHERE substr(Path, 1, length(OLD.Path)) = OLD.Path;
END;

-- A copy of another base.db brings its own top group: it takes the place of
-- the template's. The program never inserts ID 1 itself.
CREATE TRIGGER TGroupTopFromCopy BEFORE INSERT ON TGroup
WHEN NEW.ID = 1
BEGIN
    DELETE FROM TGroup WHERE ID = 1;
END;

INSERT INTO TGroup (ID, Name, parentID) VALUES (1, 'Root', 0);

-- Channels placed in groups: channel NO (from 0) of device DeviceID, in group
-- GroupID. Reserve2 non-zero shows the channel as a dome camera.
CREATE TABLE TGroupChannel (
    ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    Name       TEXT    NOT NULL DEFAULT '',
    GroupID    INTEGER NOT NULL DEFAULT 0,
    DeviceID   INTEGER NOT NULL DEFAULT 0,
    NO         INTEGER NOT NULL DEFAULT 0,
    StreamType INTEGER NOT NULL DEFAULT 0,
    Reserve2   INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX TGroupChannelDevice ON TGroupChannel (DeviceID);
