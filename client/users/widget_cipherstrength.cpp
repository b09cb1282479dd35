/*
 * Rates a password as it is typed and shows the result as three coloured bars. The constructor
 * creates the bars and then calls InitPasswordStrength, which fills the style table and paints
 * them grey. Later text changes come through onPasswordEditTextChange, which picks a rating and
 * hands it to paintBars; that sets the style sheets and records the colours that levels() reports.
 */
#include "widget_cipherstrength.h"

#include <QHBoxLayout>
#include <QRegularExpression>

Widget_CipherStrength::Widget_CipherStrength(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        m_pBars[i] = new QWidget(this);
        m_pBars[i]->setMinimumWidth(40);
        m_pBars[i]->setFixedHeight(10);
        if (i)
            row->addSpacing(4);
        row->addWidget(m_pBars[i]);
    }
    InitPasswordStrength();
}

void Widget_CipherStrength::InitPasswordStrength()
{
    m_styles[Green] = QStringLiteral("QWidget#Widget_Password_Level{ background-color:rgb(80,198,100);  border-radius: 10px;}");
    m_styles[Yellow] = QStringLiteral("QWidget#Widget_Password_Level{ background-color:rgb(255,210,55);  border-radius: 10px;}");
    m_styles[Red] = QStringLiteral("QWidget#Widget_Password_Level{ background-color:rgb(228,51,51);  border-radius: 10px;}");
    m_styles[Grey] = QStringLiteral("QWidget#Widget_Password_Level{ background-color:rgb(231,233,234);  border-radius: 10px;}");
    for (QWidget* b : m_pBars) {
        // The style sheets select by this object name, so with another name the bars would get no
        // colour.
        b->setObjectName(QStringLiteral("Widget_Password_Level"));
        // A plain QWidget paints a style-sheet background only with this.
        b->setAttribute(Qt::WA_StyledBackground, true);
    }
    paintBars(Grey, Grey, Grey);
}

void Widget_CipherStrength::paintBars(Colour a, Colour b, Colour c)
{
    const Colour cs[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        m_colours[i] = cs[i];
        m_pBars[i]->setStyleSheet(m_styles[cs[i]]);
    }
}

QStringList Widget_CipherStrength::levels() const
{
    // Indexed by Colour, so the order must follow the enum.
    static const char* names[] = {"green", "yellow", "red", "grey"};
    QStringList out;
    for (Colour c : m_colours)
        out << QLatin1String(names[c]);
    return out;
}

void Widget_CipherStrength::onPasswordEditTextChange(QString password)
{
    if (password.isEmpty()) {
        paintBars(Grey, Grey, Grey);
        return;
    }
    if (password.size() < 8) {
        paintBars(Red, Grey, Grey);
        return;
    }
    // Example: "abcdefg1" has lower-case letters and a digit, two kinds, so yellow; "Abcdefg1" has
    // three and is green. A blank or a non-ASCII letter counts under the last pattern.
    int kinds = 0;
    for (const char* re : {"[A-Z]+", "([a-z]+)", "((\\d+))", "([^A-Za-z0-9]+)"})
        if (password.contains(QRegularExpression(QLatin1String(re))))
            ++kinds;
    if (kinds >= 3)
        paintBars(Green, Green, Green);
    else if (kinds == 2)
        paintBars(Yellow, Yellow, Grey);
    else
        paintBars(Red, Grey, Grey);
}
