-- Tours (cruise plans): bDefault marks the plan the program made when there
-- was none.
CREATE TABLE TCruisePlan (
    ID       INTEGER PRIMARY KEY AUTOINCREMENT,
    Name     TEXT    NOT NULL DEFAULT '',
    bDefault INTEGER NOT NULL DEFAULT 0
);

-- Saved views and tour steps: CruisePlanID is the tour of a step, -1 for a
-- plain saved view; Time is a step's seconds on screen.
CREATE TABLE TView (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    Name         TEXT    NOT NULL DEFAULT '',
    ScreenIndex  INTEGER NOT NULL DEFAULT 0,
    Time         INTEGER NOT NULL DEFAULT 0,
    CruisePlanID INTEGER NOT NULL DEFAULT -1
);
CREATE INDEX TViewCruisePlan ON TView (CruisePlanID);

-- Channels placed in a view's windows; they go with their view.
CREATE TABLE TViewChannel (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    ChID         INTEGER NOT NULL DEFAULT 0,
    VideoIndex   INTEGER NOT NULL DEFAULT 0,
    ViewChStream INTEGER NOT NULL DEFAULT 0,
    ViewID       INTEGER NOT NULL REFERENCES TView (ID) ON DELETE CASCADE
);
CREATE INDEX TViewChannelView ON TViewChannel (ViewID);
