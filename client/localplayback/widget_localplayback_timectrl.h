// The day time line under the local playback windows: one row per window
// with the record spans of its files, a scale of twelve divisions at six
// zoom levels, a play pointer per window (or one common pointer while the
// windows play in step) and a red drag pointer. A click or drag on a row asks
// for a seek with SendChangePos. It knows nothing of files or devices.
// GUI thread only.
#pragma once

#include "recfile_info.h"
#include "widget_playback_timectrl.h"

#include <QColor>
#include <QFont>
#include <QTime>
#include <QWidget>

#include <vector>

class SSToolButton;

class Widget_LocalPlayback_TimeCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_LocalPlayback_TimeCtrl(QWidget* parent);
    ~Widget_LocalPlayback_TimeCtrl() override;

    void setSearchChlNum(int n);
    int searchChlNum() const { return m_iSearchChlNum; }
    // Stores the number without a check or a repaint; the methods that use it test it with
    // validWnd.
    void setCurSelWnd(int w) { m_iCurSelWnd = w; }
    int curSelWnd() const { return m_iCurSelWnd; }
    int wndCount() const { return m_iWndCount; }

    void AddWndRecTime(int w, _recfile_info_t span);
    void ClearWndRecFile(int w);
    int GetWndRecFileNum(int w) const;
    // No range check, unlike the other accessors: w has to be from 0 to wndCount() - 1. The
    // reference follows later additions and clears.
    const QList<_recfile_info_t>& spans(int w) const { return m_pWndInfo[size_t(w)].records; }
    void ShowPointer(int w, bool show, bool sync);
    void SetPointerPos(int w, int h, int m, int s, bool sync);
    bool pointerShown(int w) const { return validWnd(w) && m_pWndInfo[size_t(w)].pointerShown; }
    // Returns an invalid QTime for a window out of range, which ZoomChange reads as 00:00.
    QTime pointerTime(int w) const { return validWnd(w) ? m_pWndInfo[size_t(w)].playTime : QTime(); }
    bool syncPointerShown() const { return m_bSyncPointer; }
    QTime syncTime() const { return m_syncTime; }
    bool IsValidTime(int w, QTime t) const;
    int GetCurSelWnd(QPoint p) const;
    int GetStartSecondTime() const;
    int ChangeTimeToPos(int h, int m, int s) const;
    bool GetCurTimeByPos(int x, QTime& t) const;
    static int compareTime(const DateTime& a, const DateTime& b);
    static int spanRank(int typeBits);
    void DrawPointer(QPainter* p, int x, int y, int len, QColor c);
    void ZoomChange();
    void AutoGoToMovPos();

    // --- view state
    int zoomIndex() const { return m_iZoomIndex; }
    int divWidth() const { return m_iDivWidth; }
    int divMinutes() const { return m_iDivMinutes; }
    int rightWidth() const { return m_iRightWidth; }
    int offset() const { return m_iOffset; }
    int firstDiv() const { return m_iFirstDiv; }
    int lastDiv() const { return m_iLastDiv; }
    QTime startTime() const { return m_startTime; }
    QString hoverTime() const { return m_strHoverTime; }
    bool dragPointerShown() const { return m_bDragPointer; }

public slots:
    void btnZoomIn();
    void btnZoomOut();
    void btnNext();
    void btnForward();
    void setRectType(int w, int value);

signals:
    // t is a time of day without a date. w is a window index, but with the common pointer it is
    // the row pressed, which can be -1.
    void SendChangePos(QTime t, int w);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool validWnd(int w) const { return w >= 0 && w < m_iWndCount; }
    int rowsShown() const { return m_iSearchChlNum == 4 ? 4 : 1; }
    // In the one-row view the result may be out of range if the selection is, so callers check it
    // with validWnd before using it as an index.
    int wndOfRow(int r) const { return m_iSearchChlNum == 4 ? r : m_iCurSelWnd; }
    bool inScaleBand(QPoint p) const;
    bool inRowsArea(QPoint p) const;
    void oneDivEarlier();
    void oneDivLater();
    void setCursorShape(int shape);
    QTime lastSpanEnd(int w) const;
    QString hoverText(int x) const;

    SSToolButton* m_pBtnLeft = nullptr;
    SSToolButton* m_pBtnRight = nullptr;
    SSToolButton* m_pBtnZoomPlus = nullptr;
    SSToolButton* m_pBtnZoomMinus = nullptr;
    // Both per-window vectors have this many entries from the constructor on, so validWnd guards
    // access to them.
    int m_iWndCount = 0;
    int m_iZoomIndex = 0;
    // paintEvent writes this 30, and the row height of 25 below, as plain numbers, as does
    // setSearchChlNum through its heights. A change here has to be made there too, or clicks and
    // bars part.
    int m_iTopHeight = 30;
    int m_iLeftWidth = 120;
    int m_iRightWidth = 15;
    int m_iRowHeight = 25;
    int m_iDivWidth = 0;
    int m_iDivMinutes = 120;
    // Pixels by which the scale is shifted to the right while scrolling; a shift beyond one
    // division is turned into a step of m_startTime.
    int m_iOffset = 0;
    // Number of the division at m_startTime, counted from midnight. m_iLastDiv stays twelve above
    // it, and m_iDivCount is its upper limit.
    int m_iFirstDiv = 0;
    int m_iLastDiv = 12;
    int m_iDivCount = 12;
    // Measured from the left edge of the scale, so painting adds 120.
    int m_iDragPos = 0;
    int m_iPressWnd = -1;
    int m_iCursorShape = 2;
    int m_iSearchChlNum = 4;
    int m_iCurSelWnd = 0;
    std::vector<int> m_pRectType;
    bool m_bScalePressed = false;
    bool m_bRowsPressed = false;
    bool m_bDragPointer = false;
    bool m_bSyncPointer = false;
    QColor m_bgColor;
    QColor m_rowAreaColor;
    QColor m_tickColor{199, 214, 222};
    QColor m_textColor{0, 43, 54};
    QColor m_scaleTextColor{175, 188, 195};
    QColor m_barColor;
    QString m_strHoverTime;
    QPoint m_curPos;
    // Position at the previous move event, inside the scale or not; a scale drag works on the
    // difference from one move to the next.
    QPoint m_lastPos;
    QTime m_startTime{0, 0, 0};
    QTime m_syncTime;
    QTime m_clickTime{0, 0, 0};
    QFont m_labelFont{QStringLiteral("Arial"), 10};
    std::vector<_WndInfo> m_pWndInfo;
};
