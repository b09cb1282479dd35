-- E-maps and the objects placed on them. Positions and the saved view are in
-- the units of the overview's 210 x 180 frame. A hotspot row (Type 0) leaves
-- LinkMapID unwritten, a hot region (Type 1) ChannelID and picType, so both
-- stay NULL and the start-up load of the rows with a channel takes hotspots
-- only. A map's objects go with its row. The start-up repair makes these two
-- tables in older files with the same statements (ztemaptable.cpp).
CREATE TABLE TEmap (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    Name        TEXT    NOT NULL DEFAULT '',
    Path        TEXT    NOT NULL DEFAULT '',
    ZoomRate    REAL    NOT NULL DEFAULT 0,
    CoordinateX REAL    NOT NULL DEFAULT 0,
    CoordinateY REAL    NOT NULL DEFAULT 0,
    Width       REAL    NOT NULL DEFAULT 0,
    Height      REAL    NOT NULL DEFAULT 0
);

CREATE TABLE TEmapObject (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    CoordinateX REAL    NOT NULL DEFAULT 0,
    CoordinateY REAL    NOT NULL DEFAULT 0,
    Type        INTEGER NOT NULL DEFAULT 0,
    EmapID      INTEGER NOT NULL REFERENCES TEmap(ID) ON DELETE CASCADE,
    ChannelID   INTEGER,
    LinkMapID   INTEGER,
    Name        TEXT    NOT NULL DEFAULT '',
    ColorName   TEXT    NOT NULL DEFAULT 'Black',
    picType     INTEGER,
    Reserve4    TEXT    NOT NULL DEFAULT 'White'
);
CREATE INDEX TEmapObjectEmapID ON TEmapObject (EmapID);
