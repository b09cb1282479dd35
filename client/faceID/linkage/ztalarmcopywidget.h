// Copy of one item's settings to other items of its kind (channels or
// devices): the source in a combo, one box per item, the source's box always
// clear and disabled so nothing is copied onto itself. Save reports the
// source and the ticked targets through copyRequest, then ends with 0.
#pragma once

#include "widget_dialogbase.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

class ztAlarmCopyWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ztAlarmCopyWidget(QWidget* parent = nullptr);
    ~ztAlarmCopyWidget() override;

    // Called once, before the dialog is shown.
    void setItems(const QStringList& items, const QString& current, const QString& label);

    QComboBox* m_pComChannel = nullptr;
    QCheckBox* m_pCBoxAll = nullptr;
    QLabel* m_plaChannel = nullptr;
    QPushButton* m_pBtnSave = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
    QWidget* cBoxwidget = nullptr;
    QList<QCheckBox*> itemBoxes() const;

signals:
    void copyRequest(QString source, QStringList targets);

public slots:
    void curItemChange(const QString& text);

private:
    void onItemState(int state);
    void onAllState(int state);
    void onSave();

    QHBoxLayout* m_pCBoxLayout = nullptr;
    // Starts at 1: the disabled source box is never ticked.
    int m_nChecked = 1;
};
