// The pop-up panel that narrows a snapped-face search by five attributes:
// gender, age band, mouth mask, glasses and expression. The owner reads the
// choices as arrays of choice numbers when it builds a request.
#pragma once

#include <QJsonArray>
#include <QList>
#include <QWidget>

class QCheckBox;
class QGridLayout;

class ZTAttributesWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZTAttributesWidget(QWidget* parent);

    void getZTAttributesValue(QJsonArray& gender, QJsonArray& age, QJsonArray& mask, QJsonArray& glasses,
                              QJsonArray& expression) const;
    void GenderCheckAll(bool checked);
    void AgeCheckAll(bool checked);
    void MaskCheckAll(bool checked);
    void GlassesCheckAll(bool checked);
    void ExpressCheckAll(bool checked);

    QCheckBox* box(const QString& objectName) const;

public slots:
    void SelectGenderAll();
    void SelectAgeAll();
    void SelectMaskAll();
    void SelectGlassesAll();
    void SelectExpressAll();
    void checkedGenderSingle();
    void checkedAgeSingle();
    void checkedMaskSingle();
    void checkedGlassesSingle();
    void checkedExpressSingle();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static void selectAll(QCheckBox* all, const QList<QCheckBox*>& list);
    static void single(QCheckBox* all, const QList<QCheckBox*>& list);
    static void setAll(const QList<QCheckBox*>& list, bool checked);

    QGridLayout* gridLayout = nullptr;
    QList<QCheckBox*> m_GenderList, m_AgeList, m_MaskList, m_GlassesList, m_ExpressList;
    QCheckBox *m_CheGenderAll = nullptr, *m_CheAgeAll = nullptr, *m_CheMaskAll = nullptr,
              *m_CheGlassesAll = nullptr, *m_CheExpressAll = nullptr;
};
