// The time line under the remote playback windows: for each playback window
// a row of record bars of one day coloured by record type, a scale of twelve
// divisions at six zoom steps, the play pointers (one common pointer when the
// windows play in sync), a red drag pointer while the user drags, and in clip
// mode a clip range picked with two handles. The host feeds records and
// positions and answers SendChangePos by seeking. GUI thread only.
//
// A widget too narrow for a division (narrower than 211 pixels) draws no
// scale, bars or pointers and ignores the mouse.
#pragma once

#include "recfile_info.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QTime>
#include <QWidget>

#include <vector>

class QCheckBox;
class QPainter;
class SSToolButton;
class Widget_Playback_TimeCtrl_Popup_Menu;
class ZtToolButton;

// One playback window's row.
struct _WndInfo {
    unsigned char flag = 0;
    bool pointerShown = false;
    QTime playTime = QTime(0, 0, 0, 0);
    QColor color;
    unsigned int recordType = 0;
    QList<_recfile_info_t> records;
};

class Widget_Playback_TimeCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_Playback_TimeCtrl(QWidget* parent = nullptr);
    ~Widget_Playback_TimeCtrl() override;

    // The fill colour of a record of that type (swap: the edition that swaps
    // the colours of types 2 and 8); smart-search results take smartColor().
    static QColor recordTypeColor(unsigned int type, bool swap);
    static QColor recordTypeColor(unsigned int type);
    static QColor smartColor() { return QColor(0, 85, 255); }
    static int barPriority(unsigned int type);

    // --- layout
    void setSearchChlNum(int n);
    int searchChlNum() const { return m_searchChlNum; }
    void setCurSelWnd(int window);
    int GetCurSelWnd_() const { return m_curSelWnd; }
    int wndCount() const { return int(m_rows.size()); }
    int divisionWidth() const { return m_divWidth; }
    int rightMargin() const { return m_rightMargin; }

    // --- conversions
    int GetStartSecondTime() const;
    int ChangeTimeToPos(int h, int m, int s) const;
    bool GetCurTimeByPos(int x, QTime& t) const;
    static int compareTime(const DateTime& a, const DateTime& b);
    void ZoomChange();

    // --- view state
    int zoomIndex() const { return m_zoom; }
    int minutesPerDivision() const { return m_mpd; }
    int firstDivision() const { return m_firstDiv; }
    int lastDivision() const { return m_lastDiv; }
    QTime startTime() const { return m_t0; }
    int offset() const { return m_offset; }
    QString hoverText() const { return m_hoverText; }
    QTime moveTarget() const { return m_moveTarget; }
    bool isSingleRow() const { return m_singleRow; }
    bool isSinglePlayer() const { return m_singlePlayer; }
    bool dragPointerShown() const { return m_dragShown; }

    // --- records of a window row
    void AddWndRecTime(int window, _recfile_info_t record, unsigned int type);
    void ClearWndRecFile(int window);
    int GetWndRecFileNum(int window) const;
    int getAllRecFilesCount(int window) const;
    const QList<_recfile_info_t>& getAllRecFiles(int window) const;
    unsigned int getRecordFileType(int window) const;
    _WndInfo* getWndRecTime(int window);
    // The window row's own list (the download dialogs write their state in
    // it while open); null for a window outside the rows.
    QList<_recfile_info_t>* recordListOf(int window);
    void AddWndRecTimeFish(_WndInfo* row);
    bool IsValidTime(int window, QTime t) const;
    static int m_iFishWndIndex;

    // --- pointers
    void ShowPointer(int window, bool show, bool sync);
    void SetPointerPos(int window, int h, int m, int s, bool sync);
    QTime getCurPlayTime(int window) const;
    void SetFaceModeState(bool on) { m_faceMode = on; }
    bool isSyncPointer() const { return m_syncPointer; }

    // --- navigation
    void AutoGoToMovPos();
    void SetCurPlayPosCenter(bool forward);
    void SetBtnStatus(bool disabled);

    // --- mouse
    int GetCurSelWnd(QPoint pos) const;

    // --- clip mode
    void setVideoClipModel(bool on);
    bool videoClipModel() const { return m_clipMode; }
    void ShowDefaultThirtyMin();
    void setVideoClipArgument();
    int GetCutCheckCount() const;
    QTime getCutStartTime() const;
    QTime getCutEndTime() const;
    QString cutStartText() const { return m_clipStartText; }
    // The two markers' times as a drag leaves them (the tests' hand).
    void setCutTimes(const QTime& start, const QTime& end)
    {
        m_clipStartText = start.toString(QStringLiteral("hh:mm:ss"));
        m_clipEndText = end.toString(QStringLiteral("hh:mm:ss"));
    }
    const QList<QCheckBox*>& clipBoxes() const { return m_clipBoxes; }
    QString cutEndText() const { return m_clipEndText; }
    QPoint clipStartPoint() const { return m_clipStart; }
    QPoint clipEndPoint() const { return m_clipEnd; }
    QRect clipStartHandle() const { return m_startHandle; }
    QRect clipEndHandle() const { return m_endHandle; }
    void getVideoClipFillRectCount(int y);
    void setVideoClipValidPoint(QPoint& p) const;
    void displayCheckBox(int row, QPoint, QPoint);

    // --- record-type filter
    Widget_Playback_TimeCtrl_Popup_Menu* getPopupMenu() const { return m_pPopup; }
    int recordTypeFilter(int window) const;
    // Whether a row filtered to `value` shows a record of `type`: "Normal"
    // takes the continuous kinds (normal and manual), "Alarm" every other.
    static bool filterShows(int value, unsigned int type);
    // The first time at or after `t` at which the window's row shows a
    // record under its filter; false when it shows none from there.
    bool shownTimeFrom(int window, const QTime& t, QTime& out) const;
    const QList<ZtToolButton*>& filterButtons() const { return m_filterButtons; }

public slots:
    void btnZoomIn();
    void btnZoomOut();
    void btnNext();
    void btnForward();
    void setRectType(int window, int value);
    void popupMenuResponse(ZtToolButton* button);
    void checkFillRectCount(bool checked);

signals:
    void SendChangePos(QTime time, int window);
    void ResetVideoClipRequest();
    void RecfileOutOfBounds(int window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool usable() const { return m_divWidth >= 1; }
    int W() const { return width() - 1; }
    int drawnRows() const;
    int windowOfRow(int row) const;
    bool validWindow(int window) const { return window >= 0 && window < int(m_rows.size()); }
    QTime currentPlayTime() const;
    bool canStepBack() const { return m_firstDiv > 0; }
    bool canStepForward() const { return m_lastDiv < m_divsPerDay; }
    bool stepBack();
    bool stepForward();
    void refreshHover();
    QRect scaleBand() const;
    QRect rowsArea() const;
    QRect rowRect(int i) const;
    static bool strictlyContains(const QRect& r, QPoint p);
    void setCursorShape(Qt::CursorShape shape);
    // ChangeTimeToPos for seconds of the day, with the scale's left end given.
    int posOfSeconds(int seconds, int start) const;
    void paintBars(QPainter& p, int row, int window, int start);
    void paintPointers(QPainter& p);
    void paintClip(QPainter& p);
    void playPointer(QPainter& p, int x, int y, int length);
    void dragPointer(QPainter& p, int x, int y, int length, bool arrow);
    void editClipTime(bool start);
    // Each drawn row's filter button sits at the right of its label; the
    // buttons of windows not drawn are hidden.
    void placeFilterButtons();

    std::vector<_WndInfo> m_rows;
    QList<int> m_filters;
    QList<ZtToolButton*> m_filterButtons;
    QList<QCheckBox*> m_clipBoxes;
    Widget_Playback_TimeCtrl_Popup_Menu* m_pPopup = nullptr;
    SSToolButton* m_pBtnPrev = nullptr;
    SSToolButton* m_pBtnNext = nullptr;
    SSToolButton* m_pBtnZoomPlus = nullptr;
    SSToolButton* m_pBtnZoomMinus = nullptr;
    QFont m_rowFont;
    QColor m_background;
    QColor m_rowColor;
    QPixmap m_pointer;

    int m_zoom = 0;
    int m_mpd = 120;
    int m_divsPerDay = 12;
    int m_firstDiv = 0;
    int m_lastDiv = 12;
    QTime m_t0 = QTime(0, 0);
    int m_offset = 0;
    int m_divWidth = 0;
    int m_rightMargin = 15;
    int m_searchChlNum = 4;
    bool m_singleRow = false;
    int m_curSelWnd = 0;
    bool m_syncPointer = false;
    QTime m_syncTime;
    bool m_singlePlayer = false;
    bool m_faceMode = false;
    QTime m_moveTarget = QTime(0, 0);
    QString m_hoverText;
    QPoint m_mouse;
    QPoint m_prevMouse;

    // Mouse state.
    bool m_scaleDrag = false;
    bool m_pointerDrag = false;
    bool m_dragShown = false;
    int m_dragX = 0;
    int m_dragRow = -1;
    int m_cursorShape = 2;

    // Clip state.
    bool m_clipMode = false;
    QPoint m_clipStart;
    QPoint m_clipEnd;
    QString m_clipStartText;
    QString m_clipEndText;
    quint8 m_rowSelected = 0;
    quint8 m_rowValid = 0;
    QRect m_startHandle;
    QRect m_endHandle;
    bool m_endGrabbed = false;
    bool m_startGrabbed = false;
    bool m_highlight = false;
    bool m_clipArmed = false;
    int m_lastHandleY = 0;
};
