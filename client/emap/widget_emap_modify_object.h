// Edits one map object's name, text and background colours and, for a
// hotspot, its picture. Changes are announced at once (colours by their
// English names, so the view draws them in any language); the dialog never
// writes the object.
#pragma once

#include "widget_dialogbase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class ZTEmapObject;

class Widget_emap_modify_object : public Widget_DialogBase
{
    Q_OBJECT
public:
    Widget_emap_modify_object(ZTEmapObject* object, QWidget* parent);

    QString getObjectName() const;
    QString getColorName() const;
    QString getBackGroundName() const;
    static QString colorName(int index);

    QLineEdit* nameEdit() const { return m_objectname_edit; }
    QComboBox* colorCombo() const { return m_comboBox; }
    QComboBox* backgroundCombo() const { return m_comboBoxBackGround; }
    QComboBox* pictureCombo() const { return m_picComBox; }
    QPushButton* yesButton() const { return m_pYes; }
    QPushButton* cancelButton() const { return m_pCancel; }

signals:
    void textColorChange(const QString& color);
    void backGroundColorChange(const QString& color);
    void objectNameChange(const QString& name);
    void picTypeChange(int type);

public slots:
    void yes();
    void cancel();

private:
    void initCombox();
    void init(ZTEmapObject* object);

    QLabel* m_objectNamelable = nullptr;
    QLineEdit* m_objectname_edit = nullptr;
    QLabel* m_linkLanle = nullptr;
    QListWidget* m_listWidget = nullptr;
    QLabel* m_colorLable = nullptr;
    QComboBox* m_comboBox = nullptr;
    QLabel* m_picLabel = nullptr;
    QComboBox* m_picComBox = nullptr;
    QLabel* m_backgroundlabel = nullptr;
    QComboBox* m_comboBoxBackGround = nullptr;
    QPushButton* m_pYes = nullptr;
    QPushButton* m_pCancel = nullptr;
};
