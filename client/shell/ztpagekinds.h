// The pages the main window opens by kind (0 to 21), in one table: the
// page's object name, tab icon and title; its home tile (object name,
// caption, picture, group; none for a page without a tile) and info text;
// the right that shows the tile; and the factory that makes the page.
#pragma once

#include <vector>

class MainWindow;
class QWidget;
class ZTCurUserRight;

struct ZTPageKind {
    int id;
    const char* name;
    const char* tabIcon;
    int title;
    const char* tile; // null: no home tile
    int tileCaption;
    const char* tileImage;
    bool operation; // the tile's group: operations, else configuration
    int info;
    // Whether the current user sees the tile (null: everyone).
    bool (*shown)(ZTCurUserRight* rights);
    // The page, made in the window; null when it does not open now (a
    // refusal or a question declined).
    QWidget* (*make)(MainWindow& window, int id);
};

// In the home page's order: the operation tiles, the configuration tiles,
// then the pages without a tile.
const std::vector<ZTPageKind>& ztPageKinds();
// The row of a page kind; null for none.
const ZTPageKind* ztPageKind(int id);
