// The face-alarm strip of the live view (least form until the face alarms
// are built: an empty strip with its pinned flag; pinning it announces the
// docked state, and it never hides itself).
#pragma once

#include <QWidget>

class ZTFaceAlarmReport : public QWidget
{
    Q_OBJECT
public:
    explicit ZTFaceAlarmReport(QWidget* parent = nullptr) : QWidget(parent) {}

    // Pins the strip beside the tiles.
    void setSolideWidget()
    {
        m_bSolid = true;
        emit Adjustlayout(1);
    }
    bool isSolid() const { return m_bSolid; }

signals:
    // 1 pinned, 0 auto-hiding.
    void Adjustlayout(int docked);
    void HideFaceReport();

private:
    bool m_bSolid = false;
};
