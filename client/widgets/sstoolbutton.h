// Tool button whose look per state is cut from one picture strip (least form
// until the image-strip buttons are built: the strip cut of setBorderImage
// and setSSText for the tool button).
#pragma once

#include <QToolButton>

class SSToolButton : public QToolButton
{
    Q_OBJECT
public:
    SSToolButton(QWidget* parent, bool hoverSignals);

    // direction 3 cuts slices of sliceSize from the left edge; kind picks the
    // states (6: normal, hover, pressed, disabled from slices first..first+3).
    void setBorderImage(const QString& path, const int& direction, const int& sliceSize, const int& kind,
                        const int& firstSlice);
    void setSSText(const QString& slices, const int& kind, const int& firstSlice);
    QString imagePath() const { return m_imagePath; }

signals:
    void MouseEnter();
    void MouseLeave();

private:
    QString m_imagePath;
    bool m_hoverSignals = false;
};
