// The password strength meter: three bars, grey while empty, red for a
// short or one-kind password, two yellow bars for two kinds of characters,
// three green ones for three or four kinds.
#pragma once

#include <QString>
#include <QWidget>

class Widget_CipherStrength : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_CipherStrength(QWidget* parent = nullptr);

    void InitPasswordStrength();
    // The bars' colours, left to right: "green", "yellow", "red" or "grey".
    QStringList levels() const;

public slots:
    void onPasswordEditTextChange(QString password);

private:
    enum Colour { Green, Yellow, Red, Grey };
    void paintBars(Colour a, Colour b, Colour c);

    QWidget* m_pBars[3] = {};
    QString m_styles[4];
    Colour m_colours[3] = {Grey, Grey, Grey};
};
