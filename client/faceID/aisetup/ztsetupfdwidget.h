// The face detection page of the AI setup tab: one channel's face detection
// settings within the ranges the device reported, and over the channel's
// snapshot the detection area (four corners) or the detection line with
// its crossing direction, drawn and edited with the mouse. Every edit of
// the rule goes straight into the channel's entry of the value map; the
// Set body is built from the value map alone.
#pragma once

#include "ztareacore.h"
#include "ztrulepagebase.h"

#include <QList>
#include <QPoint>
#include <QRect>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QSpinBox;
class ZTAlarmConfigBtn;

class ztSetupFDWidget : public ztRulePageBase
{
    Q_OBJECT
public:
    explicit ztSetupFDWidget(QWidget* parent = nullptr);
    ~ztSetupFDWidget() override;

    void analysisData(const QJsonObject& reply) override;
    void updateInterface(QString key) override;
    QJsonObject getJsonObject() const override;
    void hideWidget() override;

    // Device word <-> shown text of the combo boxes.
    static QString shownText(const QString& word);
    static QString modeWord(const QString& shown);

    // Editor state, read by tests.
    int dragMode() const { return m_area.dragMode != -1 ? m_area.dragMode : m_nDragMode; }
    bool drawing() const { return m_area.drawing; }
    bool rectSelected() const { return m_area.selected; }
    bool lineSelected() const { return m_bLineSelected; }
    bool rectPresent() const { return m_area.present; }
    bool linePresent() const { return m_bLinePresent; }
    QRect rectSelectionBox() const { return m_area.box; }
    QRect lineSelectionBox() const { return m_lineBox; }

    QLabel* m_LabFDchannel = nullptr;
    QComboBox* m_CombFDchannel = nullptr;
    QLabel* m_LabFDenable = nullptr;
    ZTAlarmConfigBtn* m_BtnFDenable = nullptr;
    QLabel* m_LabFDdynamic = nullptr;
    ZTAlarmConfigBtn* m_BtnFDdynamic = nullptr;
    QLabel* m_LabFDenhance = nullptr;
    ZTAlarmConfigBtn* m_BtnFDenhance = nullptr;
    QLabel* m_LabFDattribute = nullptr;
    ZTAlarmConfigBtn* m_BtnFDattribute = nullptr;
    QLabel* m_LabFDsnapMode = nullptr;
    QComboBox* m_CombFDsnapMode = nullptr;
    QLabel* m_LabFDapplyMode = nullptr;
    QComboBox* m_CombFDapplyMode = nullptr;
    QLabel* m_LabFDsnapNum = nullptr;
    QComboBox* m_CombFDsnapNum = nullptr;
    QLabel* m_LabFDsnapFrequency = nullptr;
    QSpinBox* m_SpinbFDsnapFrequency = nullptr;
    QLabel* m_LabFDsnapFrequencyRange = nullptr;
    QLabel* m_LabFDrollRange = nullptr;
    QSpinBox* m_SpinbFDrollRange = nullptr;
    QLabel* m_LabFDrollRangerange = nullptr;
    QLabel* m_LabFDpitchRange = nullptr;
    QSpinBox* m_SpinbFDpitchRange = nullptr;
    QLabel* m_LabFDpitchRangerange = nullptr;
    QLabel* m_LabFDyawRange = nullptr;
    QSpinBox* m_SpinbFDyawRange = nullptr;
    QLabel* m_LabFDyawRangerange = nullptr;
    QLabel* m_LabFDpictureQuality = nullptr;
    QSpinBox* m_SpinbFDpictureQuality = nullptr;
    QLabel* m_LabFDpictureQualityRange = nullptr;
    QLabel* m_LabFDminPixel = nullptr;
    QSpinBox* m_SpinbFDminPixel = nullptr;
    QLabel* m_LabFDminPixelRange = nullptr;
    QLabel* m_LabFDmaxPixel = nullptr;
    QSpinBox* m_SpinbFDmaxPixel = nullptr;
    QLabel* m_LabFDmaxPixelRange = nullptr;
    QLabel* m_LabFDdetectionMode = nullptr;
    QComboBox* m_CombFDdetectionMode = nullptr;
    QLabel* m_LabFDruleKind = nullptr;
    QComboBox* m_CombFDruleKind = nullptr;
    QLabel* m_LabFDdetectionRange = nullptr;
    QComboBox* m_CombFDdetectionRange = nullptr;
    QLabel* m_LabFDruleType = nullptr;
    QComboBox* m_CombFDruleType = nullptr;
    QLabel* m_LabFDResHint = nullptr;
    QPushButton* m_BtnFDsave = nullptr;
    QPushButton* m_BtnFDrefresh = nullptr;
    QPushButton* m_BtnFDfrontalDefault = nullptr;
    QPushButton* m_BtnFDmultiDefault = nullptr;

public slots:
    void setBtnstatus(bool on);
    void ChangeFDmodel(const QString& text);
    void ChangeFDContorl(const QString& text);
    void rKindChange(const QString& text);
    void currentFDChannelChange(const QString& text);

protected:
    bool formAccepted() override;
    QVariant formValue(const QString& member, const QVariant& kept) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildForm();
    void init();
    void createConnect();
    // Shows or hides the row and lays the form out again.
    void setRowVisible(int row, bool visible);
    // Only the hint and the refresh button.
    void onSave();
    void setDefaults(int quality, int pitch, int roll, int yaw);

    // Editor helpers.
    QPoint picturePoint(const QPointF& pos) const;
    bool insidePicture(QPoint p) const;
    void extents(int& xr, int& yr, int& xl, int& yl) const;
    void writeRule(const QJsonObject& rect, const QJsonObject& line);
    bool isRectKind() const;
    bool isLineKind() const;
    bool fullScreen() const;
    void paintRect(QPainter& p, const QJsonObject& rect, int xr, int yr);
    void paintLine(QPainter& p, const QJsonObject& line, int xl, int yl);
    void drawHandle(QPainter& p, QPoint c, const QPen& restore);
    QRect selectionBox(QPainter& p, QPoint at);
    void drawCheck(QPainter& p, const QRect& box);

    // The detection area; the line's drags keep their own mode (6 to 9).
    ZtAreaCore m_area;
    int m_nDragMode = -1;
    QPoint m_pressPoint;
    QPoint m_curPoint;
    QPoint m_lastPoint;
    bool m_bLineSelected = false;
    bool m_bLinePresent = false;
    QRect m_lineBox;
};
