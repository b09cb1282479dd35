// The line-crossing and the intrusion pages of the AI setup tab share one
// form, one reading of the device's replies and one Set body; they differ
// in the shape of a rule (a line of two ends or an area of four corners),
// in the page's name in the Set body and in the area test before sending.
// The drawing over the snapshot edits the value maps in device
// coordinates at once; the form's boxes and switches are written back when
// the channel is left or saved.
#pragma once

#include "ztrulepagebase.h"

#include <QJsonObject>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QVariant>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class ZTAlarmConfigBtn;

class ztSetupRulePage : public ztRulePageBase
{
    Q_OBJECT
public:
    enum class Shape { Line, Area };
    using ChannelMap = QMap<QString, QMap<QString, QVariant>>;

    ztSetupRulePage(Shape shape, QWidget* parent);

    void clearData() override;
    void analysisRange(const QJsonObject& reply) override;
    void analysisData(const QJsonObject& reply) override;
    void updateInterface(QString label) override;
    void refreshTimeOut() override;
    void setPixmap(const QPixmap& picture) override;
    QJsonObject getJsonObject() const override;
    void saveChannelConfig(const QString& label);
    void hideWidget() override;

    Shape shape() const { return m_shape; }

    // Form
    QLabel* m_LabChannel = nullptr;
    QComboBox* m_ComboxChannel = nullptr;
    QLabel* m_LabEnable = nullptr;
    ZTAlarmConfigBtn* m_BtnEnable = nullptr;
    QLabel* m_LabSensitivity = nullptr;
    QComboBox* m_ComboxSensitivity = nullptr;
    QLabel* m_LabScene = nullptr;
    QComboBox* m_ComboxScene = nullptr;
    QLabel* m_LabDMarking = nullptr;
    ZTAlarmConfigBtn* m_BtnDMaking = nullptr;
    QLabel* m_LabDType = nullptr;
    QComboBox* m_ComboxDType = nullptr;
    QLabel* m_LabRNumber = nullptr;
    QComboBox* m_ComboxRNumber = nullptr;
    QLabel* m_LabRSwitch = nullptr;
    ZTAlarmConfigBtn* m_BtnRSwitch = nullptr;
    QLabel* m_LabRType = nullptr;
    QComboBox* m_ComboxRType = nullptr;
    QLabel* m_LabResHint = nullptr;
    QPushButton* m_BtnSave = nullptr;
    QPushButton* m_BtnRefresh = nullptr;
    QPushButton* m_BtnDelete = nullptr;
    QPushButton* m_BtnDeleteAll = nullptr;
    QHBoxLayout* hLayout_deleteButton = nullptr;
    QVBoxLayout* vLayout_deleteButton = nullptr;

    // Data
    ChannelMap rangeByChannel;
    ChannelMap valuesByChannel;
    QString currentChannel;
    QString currentRuleNumber;
    QPixmap snapshot;
    QPoint pictureOrigin;
    int ruleSelected[4] = {0, 0, 0, 0};
    int ruleBoxShown[4] = {0, 0, 0, 0};
    QRect ruleBoxRect[4];
    bool drawingNew = false;
    int editMode = -1;
    QPoint pressPoint;
    QPoint cursorPoint;
    QPoint lastPoint;
    int cornerCount = 0;

public slots:
    void OnEnableBtnClicked(bool on);
    void OnDeleteBtnClicked();
    void OnDeleteAllBtnClicked();
    void curChannelChange(QString label);
    void rNumberItemChange(QString number);
    void rTypeChange(QString type);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // Clears rule n (1 to 4) of the shown channel.
    void deleteRule(int n);

private:
    QString geometryKey() const { return m_shape == Shape::Line ? "rule_line" : "rule_rect"; }
    int pointCount() const { return m_shape == Shape::Line ? 2 : 4; }
    // The device extents of rule n on the shown channel; false when either
    // is not positive (such a rule is neither drawn nor edited).
    bool extents(int n, int& xmax, int& ymax) const;
    QJsonObject ruleObject(int n) const;
    void storeRule(int n, const QJsonObject& rule);
    // Corner or end k (1-based) of rule n in device and picture coordinates.
    QPoint devicePoint(const QJsonObject& rule, int k) const;
    QPoint picturePoint(const QJsonObject& rule, int k, int xmax, int ymax) const;
    void setDevicePoint(QJsonObject& rule, int k, QPoint device) const;
    QPoint toPictureCoords(const QPoint& widgetPos) const;
    bool insidePicture(const QPoint& p) const;
    void placeDeleteButtons();
    void resetDrawing();
    void setRowShown(int row, bool shown);
    void paintBox(class QPainter& p, int n, QPoint p1);
    void paintMarks(class QPainter& p, QPoint a, QPoint b, QPoint markA, QPoint markB, QPoint mid,
                    const QString& type);
    void paintLine(class QPainter& p);
    void paintArea(class QPainter& p);
    bool pressBox(const QPoint& p);
    void pressLine(const QPoint& p);
    void pressArea(const QPoint& p);

    Shape m_shape;
    QGridLayout* m_grid = nullptr;
    QSpacerItem* m_hintSpacer = nullptr;
    QList<QSpacerItem*> m_rowSpacers;
};
