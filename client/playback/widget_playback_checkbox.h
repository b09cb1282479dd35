// One record-type row of the playback search panels: a check box, the type's
// colour swatch and its name. The All row is three-state.
#pragma once

#include <QColor>
#include <QWidget>

class QCheckBox;
class QLabel;
class Widget_Record_color;

class Widget_Playback_CheckBox : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_Playback_CheckBox(QWidget* parent = nullptr);

    void OnInitDlg(const QString& text, const QColor& colour, bool isAll);
    // An ordinary box's state; the All box only when fully checked.
    bool isChecked() const;
    // Without a signal.
    void setChecked(bool on);
    // 0 unchecked, 1 partially checked, 2 checked; without a signal.
    void setCheckedStatus(int state);
    int checkedStatus() const;
    QCheckBox* box() const { return m_pCheckBox; }
    QString text() const;

    Widget_Record_color* m_pColorWidget = nullptr;

signals:
    void checked(bool on);
    void checkAll(bool on);

private:
    void onClicked();

    QCheckBox* m_pCheckBox = nullptr;
    QLabel* m_pLabel = nullptr;
    bool m_bAll = false;
};
