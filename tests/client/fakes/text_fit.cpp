/*
 * Walks the widgets below a root in six passes (buttons, labels, line edits, tab bars, horizontal
 * headers, item views) and compares the width a text needs with the width it has as laid out now.
 * The passes share nothing but the result list, and a widget's kind decides how its text is
 * measured. A misfit adds one line with class, object name, text, needed and available pixels, so
 * an empty list means no pass found a cut. The root itself is not measured, as findChildren
 * returns descendants only.
 */
#include "text_fit.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTableView>

namespace zt_fake {

namespace {

// An unnamed widget gives its class alone, such as "QPushButton"; a named one "QPushButton
// okButton".
QString nameOf(const QWidget* w)
{
    const QString n = w->objectName();
    return QString::fromLatin1(w->metaObject()->className()) + (n.isEmpty() ? QString() : QLatin1Char(' ') + n);
}

bool shown(const QWidget* w, const QWidget* root)
{
    // isVisibleTo() asks only whether something up to the root is hidden, so this also holds for a
    // root that was never shown. Widgets without any area are left out.
    return w->isVisibleTo(root) && w->width() > 0 && w->height() > 0;
}

} // namespace

QStringList cutTexts(QWidget* root)
{
    QStringList out;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (!shown(b, root) || b->text().isEmpty())
            continue;
        // The style's own measure of text, icon and padding (style sheets
        // included); two pixels of slack for rounding.
        if (b->sizeHint().width() > b->width() + 2)
            out << QStringLiteral("%1 \"%2\": %3 of %4 px").arg(nameOf(b), b->text()).arg(b->sizeHint().width()).arg(b->width());
    }
    for (QLabel* l : root->findChildren<QLabel*>()) {
        // A wrapped label can use more lines, rich text holds markup that is not drawn, and a
        // pixmap label shows no text, so a single-line width means nothing for these.
        if (!shown(l, root) || l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText
            || !l->pixmap(Qt::ReturnByValue).isNull())
            continue;
        // The frame counts on both sides of the comparison because contentsRect() has already lost
        // it. Text of 100 px in a 1 px frame needs 102; contents 98 wide allow 98 + 2 + 2 = 102
        // and pass, 97 wide are reported.
        const int need = l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->margin() + 2 * l->frameWidth();
        if (need > l->contentsRect().width() + 2 * l->frameWidth() + 2 && !l->text().contains(QLatin1Char('\n')))
            out << QStringLiteral("%1 \"%2\": %3 of %4 px").arg(nameOf(l), l->text()).arg(need).arg(l->width());
    }
    for (QLineEdit* e : root->findChildren<QLineEdit*>()) {
        // The editor inside a combo box is a child of the box and is left out here.
        if (!shown(e, root) || e->text().isEmpty() || qobject_cast<QComboBox*>(e->parentWidget()))
            continue;
        // The text's room as the style (and its style sheet's padding) leaves
        // it, less the edit's own two pixels each side.
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.rect = e->rect();
        // A frameless edit gets line width 0, so the style takes no frame off the room for the
        // text.
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        const QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e)
                               .marginsRemoved(e->textMargins());
        const int need = e->fontMetrics().horizontalAdvance(e->text()) + 4;
        if (need > room.width())
            out << QStringLiteral("%1 \"%2\": %3 of %4 px").arg(nameOf(e), e->text()).arg(need).arg(room.width());
    }
    for (QTabBar* t : root->findChildren<QTabBar*>()) {
        if (!shown(t, root))
            continue;
        for (int i = 0; i < t->count(); ++i) {
            // A tab as wide as the style wants it, or scroll buttons that
            // hide tabs, cuts nothing; a tab narrower than its hint does.
            if (t->tabText(i).isEmpty())
                continue;
            const int need = t->fontMetrics().horizontalAdvance(t->tabText(i)) + 12;
            const QRect r = t->tabRect(i);
            // A tab that runs past the bar's right edge is reported as well, with the part inside
            // the bar as its width: a tab 80 wide at x 60 in a bar 100 wide gives min(80, 40) =
            // 40.
            if (need > r.width() || r.right() > t->width())
                out << QStringLiteral("%1 tab \"%2\": %3 of %4 px").arg(nameOf(t), t->tabText(i)).arg(need).arg(
                    qMin(r.width(), t->width() - r.left()));
        }
    }
    for (QHeaderView* h : root->findChildren<QHeaderView*>()) {
        if (!shown(h, root) || !h->model() || h->orientation() != Qt::Horizontal)
            continue;
        for (int s = 0; s < h->count(); ++s) {
            if (h->isSectionHidden(s) || h->sectionSize(s) <= 0)
                continue;
            const QString t = h->model()->headerData(s, Qt::Horizontal).toString();
            if (t.isEmpty())
                continue;
            const int need = h->fontMetrics().horizontalAdvance(t) + 8;
            if (need > h->sectionSize(s))
                out << QStringLiteral("%1 header \"%2\": %3 of %4 px").arg(nameOf(h), t).arg(need).arg(h->sectionSize(s));
        }
    }
    for (QAbstractItemView* v : root->findChildren<QAbstractItemView*>()) {
        if (!shown(v, root) || !v->model())
            continue;
        QAbstractItemModel* m = v->model();
        // Looks at the first 30 top-level rows at most; later rows and child rows of a tree are
        // not measured.
        const int rows = qMin(m->rowCount(), 30);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                const QModelIndex i = m->index(r, c);
                const QString t = m->data(i).toString();
                // Header views are item views too and come through this pass, but their
                // visualRect() is empty, so the width test below drops them.
                const QRect cell = v->visualRect(i);
                if (t.isEmpty() || cell.width() <= 0)
                    continue;
                int need = v->fontMetrics().horizontalAdvance(t) + 8;
                // An icon takes its width and a gap from the text: 60 px of text with a 16 px icon
                // needs 60 + 8 + 16 + 4 = 88.
                if (!m->data(i, Qt::DecorationRole).isNull())
                    need += v->iconSize().width() + 4;
                if (need > cell.width())
                    out << QStringLiteral("%1 cell (%2,%3) \"%4\": %5 of %6 px")
                               .arg(nameOf(v)).arg(r).arg(c).arg(t).arg(need).arg(cell.width());
            }
    }
    return out;
}

} // namespace zt_fake
