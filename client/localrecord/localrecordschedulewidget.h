// The strategy editor tab of the local record page: the strategies, the
// channel tree with the channels of the shown strategy ticked, the week
// editor, stream and file length, add, delete, clear and save, and the
// record status table.
#pragma once

#include <QWidget>

// Forward declarations do here because the class holds these types by pointer. A source file that
// works with what the accessors return has to include the full headers itself.
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class WaitingDialog;
class ZTLocalRecordStrategy;
class ZTXPComboBox;
class ZtTreeView;
class ztScheduleFrame;
class ZTAlarmConfigDelege;
class ztTreeModelProxy;

class localrecordscheduleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit localrecordscheduleWidget(QWidget* parent = nullptr);
    ~localrecordscheduleWidget() override;

    // The five accessors hand out the pointers the widget holds, not copies, so a change made
    // through them shows in the page itself. Each of these pointers starts null, so a caller has
    // to allow for a null result.
    ZTLocalRecordStrategy* currentStrategy() const { return m_pCurStrategy; }
    ztScheduleFrame* scheduleFrame() const { return m_pSchedulesframe; }
    QListWidget* strategyList() const { return m_pListWidget; }
    ZtTreeView* tree() const { return m_pTree; }
    ztTreeModelProxy* proxy() const { return m_pProxy; }
    QPoint getCenterPos() const;

public slots:
    void itemClickRes(QListWidgetItem* item);
    void clickTreeItemRes(const QModelIndex& index);
    void addStrategy();
    void delStraTegy();
    void SaveConcreteStrategy();
    void RecordNormal();
    void RecordAlarm();
    void ClearSchedule();
    void SearchFilter();
    void StopWaiting(int code, bool ok);
    void startWaitForDialg(int x, int y);
    void stopWaitForDialg();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm();
    void InitWidget();
    void CreateConnect();
    void repaintTree();

    // These controls start as null pointers and not as built objects. Code that can run before
    // they are set, such as an early resize event, must test them first.
    QLineEdit* m_FilterEdit = nullptr;
    ZtTreeView* m_pTree = nullptr;
    QListWidget* m_pListWidget = nullptr;
    QPushButton* m_pNewStartrgy = nullptr;
    QPushButton* m_pDelStrategy = nullptr;
    QLabel* m_pSwitchVideoNotify = nullptr;
    QSpinBox* m_pSwitchVideoTime = nullptr;
    QLabel* m_pMinute = nullptr;
    QLabel* m_pStreamLabel = nullptr;
    ZTXPComboBox* m_ComStream = nullptr;
    QRadioButton* m_pRadioNormal = nullptr;
    QRadioButton* m_pRadioAlarm = nullptr;
    ztScheduleFrame* m_pSchedulesframe = nullptr;
    QPushButton* m_strategyClear = nullptr;
    QPushButton* m_strategySave = nullptr;
    QTableView* m_pTableInfoShow = nullptr;

    ZTLocalRecordStrategy* m_pCurStrategy = nullptr;
    // An id kept beside the pointer above. Unlike a pointer it can still be compared after the
    // strategy object is gone. It starts at 0.
    quint64 m_lastShownId = 0;
    WaitingDialog* m_pWaiting = nullptr;
    ztTreeModelProxy* m_pProxy = nullptr;
    ZTAlarmConfigDelege* m_pDelegate = nullptr;
};
