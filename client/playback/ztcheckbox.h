// A check box that names itself when its state changes.
#pragma once

#include <QCheckBox>

class ZtCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    ZtCheckBox(const QString& text, QWidget* parent = nullptr);

public slots:
    void stateChangedResponse(int state);

signals:
    void stateChanged(ZtCheckBox* box, int state);
};
