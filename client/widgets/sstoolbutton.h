// Tool button whose look per state comes from pictures: cut from one image
// strip into a style sheet (setBorderImage, setSSText), whole pictures per
// state through a style sheet (setImage), or icons swapped by an event
// filter (setStatusIcon). Paths are complete resource paths.
#pragma once

#include <QString>
#include <QToolButton>

class SSToolButton : public QToolButton
{
    Q_OBJECT
public:
    // hoverSignals: the icon-swapping mode emits MouseEnter and MouseLeave.
    SSToolButton(QWidget* parent, bool hoverSignals);
    ~SSToolButton() override;

    // Cuts the strip along direction (1, 2 along its height from the top or
    // bottom, 3, 4 along its width from the left or right) into slices of
    // sliceSize and makes the style sheet of the kind from them.
    void setBorderImage(const QString& path, const int& direction, const int& sliceSize, const int& kind,
                        const int& firstSlice);
    // The style sheet of a kind from a slice list ("t r b l:t r b l:...").
    void setSSText(const QString& slices, const int& kind, const int& firstSlice);
    // Whole pictures per state; empty ones are left out.
    void setImage(const QString& normal, const QString& hover, const QString& pressed, const QString& disabled);

    // Icon swapping: the normal icon now, the others on hover, press and
    // when disabled.
    void setStatusIcon(const QString& normal, const QString& hover, const QString& pressed, const QString& disabled);
    // Exchanges the normal and hover paths (the icon on show stays until
    // the next event that sets one).
    void switchStatusIcon();
    // Clears the pressed flag.
    void Init();
    // Hides or shows the button; a container's fixed height shrinks or
    // grows by the button's height.
    void setListButtonHidden(bool hidden, QWidget* container);

    QString imagePath() const { return m_imagePath; }

signals:
    void MouseEnter();
    void MouseLeave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showIcon(const QString& path, bool evenEmpty);

    QString m_imagePath;   // the strip, or the normal icon when swapping
    QString m_hoverPath;
    QString m_pressedPath;
    QString m_disabledPath;
    bool m_filterInstalled = false;
    bool m_pressed = false;
    bool m_hoverSignals = false;
};
