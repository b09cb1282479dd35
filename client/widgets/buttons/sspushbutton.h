// Push button whose look comes from pictures, as SSToolButton's (no hover
// signals; kinds 7, 8 and 10 change nothing; a pressed state without its
// own picture shows the hover icon).
#pragma once

#include <QPushButton>

class SSPushButton : public QPushButton
{
public:
    explicit SSPushButton(QWidget* parent);
    ~SSPushButton() override;

    void setBorderImage(const QString& path, const int& direction, const int& sliceSize, const int& kind,
                        const int& firstSlice);
    void setSSText(const QString& slices, const int& kind, const int& firstSlice);
    // noPressedRule not 0: no pressed rule at all.
    void setImage(const QString& normal, const QString& hover, const QString& pressed, const QString& disabled,
                  int noPressedRule);
    void setStatusIcon(const QString& normal, const QString& hover, const QString& pressed, const QString& disabled);
    void switchStatusIcon();
    void Init() { m_bPressed = false; }
    void setListButtonHidden(bool hidden, QWidget* container);

    QString imagePath() const { return m_imagePath; }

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
};
