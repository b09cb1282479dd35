// The direction disc heading the PTZ panel: eight direction sectors around
// a centre button, drawn from one picture cut into square cells (cell 0 at
// rest, cell k with sector k pressed). It only classifies the pointer and
// reports the result; the panel decides what to send.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

class PTZPushButton : public QWidget
{
    Q_OBJECT
public:
    explicit PTZPushButton(QWidget* parent = nullptr);

    // Loads the picture, cuts it into cells of `cell` pixels, shows cell 0.
    void setBorderImage(const QString& path, int cell);
    // The direction code of a point in widget coordinates (1 to 9), or 0
    // where the disc ignores the pointer.
    int codeAt(const QPoint& point) const;
    // The command name of a code ("Ptz_Cmd_Up" ...), empty for others.
    static QString commandName(int code);

    QString imagePath() const { return m_imagePath; }
    const QStringList& slices() const { return m_slices; }
    // The cell shown now.
    int shownCell() const { return m_shownCell; }

    // The start flag of the next centre press, shared by all discs.
    static bool s_bCenterToggle;

signals:
    void posPtzCurise(int code, bool start, QString name);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void discPTZCtrl(const QPoint& point, bool pressed);
    void showCell(int cell);

    QString m_imagePath;
    QStringList m_slices;
    int m_shownCell = 0;
    // The code of the sector the last accepted press went to (0: none):
    // its stop is owed until a release.
    int m_pressedCode = 0;
};
