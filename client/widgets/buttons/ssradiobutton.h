// Radio button whose indicator is drawn from a picture strip or from whole
// pictures per state (see SSToolButton).
#pragma once

#include <QRadioButton>

class SSRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit SSRadioButton(QWidget* parent);
    ~SSRadioButton() override;

    // indicatorSize not 0: the indicator size rule comes first.
    void setBorderImage(const QString& path, const int& direction, const int& sliceSize, const int& kind,
                        const int& indicatorSize, const int& firstSlice);
    void setSSText(const QString& slices, const int& kind, const int& firstSlice);
    void setImage(const QString& unchecked, const QString& hover, const QString& pressed, const QString& disabled,
                  int indicatorSize);

    QString imagePath() const { return m_imagePath; }

private:
    QString m_imagePath;
    QString m_sizeRule;
};
