// The face-alarm strip at the right edge of the live grid: the live
// face-alarm list under a header row with the pin button. It asks its host
// to hide it 3 s after the mouse left it, and tells it whether it is pinned
// (docked in the grid's layout) or floating over the grid's edge.
#pragma once

#include <QWidget>

class PreViewFaceList;
class QTimer;
class QToolButton;

class ZTFaceAlarmReport : public QWidget
{
    Q_OBJECT
public:
    explicit ZTFaceAlarmReport(QWidget* parent = nullptr);
    ~ZTFaceAlarmReport() override;

    // Pins the strip (docked), whatever it was.
    void setSolideWidget();
    bool isSolid() const { return m_nSolid == 1; }
    PreViewFaceList* faceList() const { return m_pList; }

    static constexpr int kHideMs = 3000;

public slots:
    void SetSolidOrDynamic();

signals:
    // 1 pinned, 0 floating.
    void Adjustlayout(int pinned);
    void HideFaceReport();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPinned(int pinned);

    QToolButton* m_pbtnFix = nullptr;
    PreViewFaceList* m_pList = nullptr;
    QTimer* m_hideTimer = nullptr;
    int m_nSolid = 0;
};
