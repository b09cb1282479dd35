// The attendance board's summary tile: an optional group name in the
// group's colour, then total, present and absent, each an icon and a count.
#pragma once

#include <QWidget>

class QLabel;

class ztAIsceneAttendancedata : public QWidget
{
    Q_OBJECT
public:
    ztAIsceneAttendancedata(QWidget* parent, QString name);

    // A tile without a name shows no name label and is narrower.
    void setName(const QString& name);
    // colourIndex -1: no colour (the all-groups tile); else a group position.
    void setCurData(int total, int present, int absent, int colourIndex);
    // The colour of a group position.
    static QString groupColour(int index);

    QLabel* m_pLabName = nullptr;
    QLabel* m_pIconTotal = nullptr;
    QLabel* m_pIconPresent = nullptr;
    QLabel* m_pIconAbsent = nullptr;
    QLabel* m_pLabTotal = nullptr;
    QLabel* m_pLabPresent = nullptr;
    QLabel* m_pLabAbsent = nullptr;
    QString m_name;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showName();
};
