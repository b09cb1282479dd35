// The widgets the search option panels of both playback pages show: the
// stream choice, a group of record-type boxes, the time of day and the
// synchronous switch. A panel builds them into itself, then sets up its own
// boxes; the form answers the time of day.
#pragma once

#include <QString>

#include <functional>

class QFrame;
class QGroupBox;
class QLabel;
class QPoint;
class QWidget;
class QRadioButton;
class QTimeEdit;
class Widget_Playback_CheckBox;
class ZTSwitchControl;

struct PlaybackOptionForm {
    struct Box {
        const char* name;
        int gridRow;
    };
    struct Look {
        int syncMinimumWidth;
        // The synchronous label and switch carry object names.
        bool namedSync;
    };

    // Lays the form into the panel and makes the panel a pop-up; boxes[i]
    // gets the box of rows[i].
    void build(QFrame* panel, const Box* rows, int count, Widget_Playback_CheckBox** boxes, const Look& look);
    // Texts, the switch's pictures and the whole day, switch off.
    void init();
    // "hh:mm:ss"
    QString startTime() const;
    QString endTime() const;
    // The page's search-option button opens the panel with its lower left
    // corner at `bottomLeft` (after `beforeShow`), or closes it.
    static void togglePanel(QWidget* panel, const QPoint& bottomLeft, bool shown, const std::function<void()>& beforeShow);

    QRadioButton* mainStream = nullptr;
    QRadioButton* subStream = nullptr;
    QGroupBox* group = nullptr;
    QTimeEdit* begin = nullptr;
    QTimeEdit* end = nullptr;
    QLabel* syncLabel = nullptr;
    ZTSwitchControl* sync = nullptr;
};
