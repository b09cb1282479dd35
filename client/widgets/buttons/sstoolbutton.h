// Tool button whose look comes from pictures: a strip of state slices turned
// into a style sheet (setBorderImage, setSSText), whole pictures per state
// (setImage), or icons swapped by the button's own event filter
// (setStatusIcon). Every path is a complete resource path.
#pragma once

#include <QToolButton>

class SSToolButton : public QToolButton
{
    Q_OBJECT
public:
    // hoverSignals: MouseEnter/MouseLeave in the icon-swapping mode.
    SSToolButton(QWidget* parent, bool hoverSignals);
    ~SSToolButton() override;

    // direction 1..4 (top, bottom, left, right edge first), the slice size
    // in pixels, the kind of rules (6: normal, hover, pressed, disabled) and
    // the first slice of the kind.
    void setBorderImage(const QString& path, const int& direction, const int& sliceSize, const int& kind,
                        const int& firstSlice);
    // Rules of the kind from a slice list; replaces the style sheet (kinds
    // that change nothing leave it).
    void setSSText(const QString& slices, const int& kind, const int& firstSlice);
    // Whole pictures per state; an empty path leaves its rule out (pressed:
    // a padding-only rule).
    void setImage(const QString& normal, const QString& hover, const QString& pressed, const QString& disabled);

    void setStatusIcon(const QString& normal, const QString& hover, const QString& pressed, const QString& disabled);
    void switchStatusIcon();
    void Init() { m_bPressed = false; }
    // Hides or shows the button; a container's fixed height follows.
    void setListButtonHidden(bool hidden, QWidget* container);

    QString imagePath() const { return m_imagePath; }
    bool pressedIconShown() const { return m_bPressed; }

signals:
    void MouseEnter();
    void MouseLeave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showIcon(const QString& path, bool evenEmpty = false);

    QString m_imagePath;
    QString m_hoverPath;
    QString m_pressedPath;
    QString m_disabledPath;
    bool m_bFilter = false;
    bool m_bPressed = false;
    bool m_hoverSignals = false;
};
