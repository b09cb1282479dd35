// Records every message the pop-up service puts on screen (Msg().error and the other kinds, typed
// messages, notices), in order, while the spy lives.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>

namespace zt_fake {

class PopupSpy
{
public:
    struct Shown {
        QString title;
        QString text;
        int kind = 0;
    };

    PopupSpy();
    ~PopupSpy();
    PopupSpy(const PopupSpy&) = delete;
    PopupSpy& operator=(const PopupSpy&) = delete;

    const QList<Shown>& shown() const { return m_shown; }
    int count() const { return m_shown.size(); }
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    // Whether a shown message was the language text with that number.
    bool showedText(int number) const;
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    QMetaObject::Connection m_connection;
};

} // namespace zt_fake
