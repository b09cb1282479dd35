-- The live page's tree of saved views: groups (type 1) and saved views
-- (type 0). ParentID 0 marks a top-level group; groups made with no node
-- under the cursor go under the top-level group 1.
CREATE TABLE TTreeGroup (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    Name        TEXT    NOT NULL DEFAULT '',
    ParentID    INTEGER NOT NULL DEFAULT 0,
    Path        TEXT    NOT NULL DEFAULT '',
    ScreenIndex INTEGER NOT NULL DEFAULT 0,
    type        INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX TTreeGroupParent ON TTreeGroup (ParentID);
-- A copy of another base.db brings its own top-level group: it takes the
-- place of the template's, as in TGroup.
CREATE TRIGGER TTreeGroupTopFromCopy BEFORE INSERT ON TTreeGroup
WHEN NEW.ID = 1
BEGIN
    DELETE FROM TTreeGroup WHERE ID = 1;
END;

INSERT INTO TTreeGroup (ID, Name, ParentID, Path, ScreenIndex, type) VALUES (1, 'Views', 0, '', 0, 1);

-- Channels placed in a saved view's windows; they go with their view.
CREATE TABLE TTreeChannel (
    ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupID    INTEGER NOT NULL REFERENCES TTreeGroup (ID) ON DELETE CASCADE,
    ChID       INTEGER NOT NULL DEFAULT 0,
    VideoIndex INTEGER NOT NULL DEFAULT 0,
    ChStream   INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX TTreeChannelGroup ON TTreeChannel (GroupID);
