/*
 * Appends each messageShown signal of the message service to a list that tests query.
 */
#include "popup_spy.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"

namespace zt_fake {

PopupSpy::PopupSpy()
{
    m_connection = QObject::connect(&Msg(), &Model_MsgHelper::messageShown,
                                    [this](const QString& title, const QString& text, int kind) {
                                        m_shown.append(Shown{title, text, kind});
                                    });
}

PopupSpy::~PopupSpy()
{
    // The lambda has no receiver object to end the connection, so without this it would write into
    // a destroyed list.
    QObject::disconnect(m_connection);
}

bool PopupSpy::showedText(int number) const
{
    const QString text = LoadStringFromID(number);
    for (const Shown& s : m_shown)
        if (s.text == text)
            return true;
    return false;
}

} // namespace zt_fake
