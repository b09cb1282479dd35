// An on/off switch drawn from two pictures; a click flips it and tells.
#pragma once

#include <QPixmap>
#include <QWidget>

class ZTSwitchControl : public QWidget
{
    Q_OBJECT
public:
    explicit ZTSwitchControl(QWidget* parent = nullptr);

    bool isChecked() const { return m_bChecked; }
    // emitSignal false: no checkedChanged.
    void setChecked(bool on, bool emitSignal);
    void setImage(const QString& onImage, const QString& offImage);

signals:
    void checkedChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_bChecked = false;
    QPixmap m_on;
    QPixmap m_off;
};
