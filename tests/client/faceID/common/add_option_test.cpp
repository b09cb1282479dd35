// The picture-source question in its dialog frame: each button ends the
// modal run at once with 1 and its choice; closing the frame chooses nothing.
#include "addoptiondialog.h"
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "inprocess_test.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

// A row of the table gives a button or Escape, the value exec() must return and the value
// m_nOption must hold afterwards. m_nOption starts at -1, so after Escape the -1 shows that
// nothing wrote to it.
TEST(AddOption, EachButtonEndsTheRunWithItsChoiceAndClosingChoosesNothing)
{
    const struct {
        const char* what;
        int expectedResult, expectedOption;
    } cases[] = {{"local", 1, 0}, {"snapshot", 1, 1}, {"escape", -1, -1}};
    for (const auto& c : cases) {
        auto* content = new AddOptionDialog;
        EXPECT_EQ(content->m_nOption, -1);
        EXPECT_EQ(content->m_pBtnLocal->text(), LoadStringFromID(791));
        EXPECT_FALSE(content->m_pBtnCaptrue->text().startsWith('['));
        Dialog_Base frame(content, LoadStringFromID(628), nullptr, true, 0);
        // exec() blocks in its own event loop, so the press has to be queued before it; the zero
        // timer fires once that loop runs. The captures by reference hold because exec() returns
        // within the same round of the for loop.
        QTimer::singleShot(0, &frame, [&] {
            if (QByteArray(c.what) == "local")
                content->m_pBtnLocal->click();
            else if (QByteArray(c.what) == "snapshot")
                content->m_pBtnCaptrue->click();
            else {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&frame, &esc);
            }
        });
        const int result = frame.exec();
        EXPECT_EQ(result, c.expectedResult) << c.what;
        EXPECT_EQ(content->m_nOption, c.expectedOption) << c.what;
    }
}
