// "screen.xml": the user layouts between runs, and their install into the
// layout slots at start.
#include "ztcustomcutwidget.h"

#include "ztdebuglog.h"
#include "ztvideoscreenlayout.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// A layout as parsed, held as plain values because no widget may be created before the document is
// known to be complete.
struct ReadLayout {
    QString name;
    int rows = 0;
    int columns = 0;
    QVector<ztCustomScreen::ScreenInfo> cells;
    QList<ztCustomScreen::selScreenInfo> groups;
};

// A missing attribute or one that is not a number reads as 0. As a cell's value that means
// covered; as a span it makes tilesGrid refuse the layout if the cell starts a window.
int number(const QXmlStreamAttributes& a, const char* name)
{
    bool ok = false;
    const int v = a.value(QLatin1String(name)).toInt(&ok);
    return ok ? v : 0;
}

// The file is outside input: a layout reaches the grids only when its windows
// tile its grid exactly, within the sizes the editor makes.
bool tilesGrid(const ReadLayout& l, QString* why)
{
    // This test comes first because the loops below index l.cells. A grid that passes it has also
    // met the resize condition in ImportInfo, so the list holds exactly rows x columns entries.
    if (l.rows != l.columns || l.rows < ztCustomScreen::kMinGrid || l.rows > ztCustomScreen::kMaxGrid) {
        *why = QStringLiteral("grid %1 x %2").arg(l.rows).arg(l.columns);
        return false;
    }
    QVector<int> owner(l.rows * l.columns, -1);
    for (int r = 0; r < l.rows; ++r) {
        for (int c = 0; c < l.columns; ++c) {
            const int index = r * l.columns + c;
            const ztCustomScreen::ScreenInfo& cell = l.cells.at(index);
            if (cell.value == 0)
                continue;
            // The spans must fit before the loops below write through them into owner. In a 4 x 4
            // grid, a window at row 3 with rowSpan 2 gives 3 + 2 = 5 and is refused.
            if (cell.rowSpan < 1 || cell.columnSpan < 1 || r + cell.rowSpan > l.rows ||
                c + cell.columnSpan > l.columns) {
                *why = QStringLiteral("window at cell %1 leaves the grid").arg(index);
                return false;
            }
            for (int rr = r; rr < r + cell.rowSpan; ++rr)
                for (int cc = c; cc < c + cell.columnSpan; ++cc) {
                    int& o = owner[rr * l.columns + cc];
                    // Index 0 is a real owner, the window at the top-left cell, so a free cell is
                    // recognised by its negative value.
                    if (o >= 0) {
                        *why = QStringLiteral("cell %1 in two windows").arg(rr * l.columns + cc);
                        return false;
                    }
                    o = index;
                }
        }
    }
    // Overlaps are excluded by now, which leaves holes: a cell with value 0 that no span reaches,
    // such as cell 1 beside a 1 x 1 window at cell 0.
    for (int i = 0; i < owner.size(); ++i)
        if (owner.at(i) < 0) {
            *why = QStringLiteral("cell %1 in no window").arg(i);
            return false;
        }
    return true;
}

// Keeps the file's groups that agree with the cells and adds one for every
// merged window that has none, so the editor can dissolve each of them.
QList<ztCustomScreen::selScreenInfo> matchingGroups(const ReadLayout& l)
{
    QList<ztCustomScreen::selScreenInfo> out;
    QSet<int> heads;
    const int n = l.cells.size();
    for (const ztCustomScreen::selScreenInfo& g : l.groups) {
        const int a = g.SelRect_left_top;
        // Drops a corner outside the grid, a corner on a covered cell and a second group for the
        // same window. The range test must precede at().
        if (a < 0 || a >= n || l.cells.at(a).value == 0 || heads.contains(a))
            continue;
        const ztCustomScreen::ScreenInfo& head = l.cells.at(a);
        // The last cell follows from the head's spans. With 4 columns, a 2 x 2 window at cell 5
        // must end at 5 + 1 * 4 + 2 - 1 = 10. A group that ends elsewhere is dropped, and the loop
        // below makes a fitting one if the window is merged.
        if (g.SelRect_right_bottom != a + (head.rowSpan - 1) * l.columns + head.columnSpan - 1)
            continue;
        heads.insert(a);
        out << g;
    }
    for (int a = 0; a < n; ++a) {
        const ztCustomScreen::ScreenInfo& head = l.cells.at(a);
        if (head.value == 0 || heads.contains(a) || (head.rowSpan == 1 && head.columnSpan == 1))
            continue;
        // Only the two corners are set, since loadLayout derives the rectangle and the cell list
        // from them.
        ztCustomScreen::selScreenInfo g;
        g.SelRect_left_top = a;
        g.SelRect_right_bottom = a + (head.rowSpan - 1) * l.columns + head.columnSpan - 1;
        out << g;
    }
    return out;
}

} // namespace

QString ztcustomcutwidget::filePath()
{
    if (!s_filePath.isEmpty())
        return s_filePath;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/screen.xml");
}

// Rewrites the whole file from m_CustomWidgets. The list is tested only after the open, whose
// truncation has then emptied the file, so deleted layouts do not come back at the next import.
void ztcustomcutwidget::ExportInfo()
{
    QFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    if (m_CustomWidgets.isEmpty())
        return;
    QXmlStreamWriter xml(&file);
    xml.setCodec("UTF-8");
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartElement(QStringLiteral("customScreenConfig"));
    for (const ztCustomScreen* entry : m_CustomWidgets) {
        xml.writeStartElement(QStringLiteral("screenName"));
        xml.writeAttribute(QStringLiteral("name"), entry->m_name);
        xml.writeAttribute(QStringLiteral("row"), QString::number(entry->m_nRows));
        // The spellings colum and buttom_line belong to the file format: ImportInfo looks up the
        // same strings, and a name changed on one side only would read as 0.
        xml.writeAttribute(QStringLiteral("colum"), QString::number(entry->m_nColumns));
        for (const ztCustomScreen::ScreenInfo& cell : entry->m_screens) {
            xml.writeEmptyElement(QStringLiteral("elementScreen"));
            xml.writeAttribute(QStringLiteral("value"), QString::number(cell.value));
            xml.writeAttribute(QStringLiteral("rowSpan"), QString::number(cell.rowSpan));
            xml.writeAttribute(QStringLiteral("columnSpan"), QString::number(cell.columnSpan));
            xml.writeAttribute(QStringLiteral("right_line"), QString::number(cell.right_line));
            xml.writeAttribute(QStringLiteral("buttom_line"), QString::number(cell.buttom_line));
            xml.writeAttribute(QStringLiteral("Rect_x"), QString::number(cell.rect.x()));
            xml.writeAttribute(QStringLiteral("Rect_y"), QString::number(cell.rect.y()));
            xml.writeAttribute(QStringLiteral("Rect_w"), QString::number(cell.rect.width()));
            xml.writeAttribute(QStringLiteral("Rect_h"), QString::number(cell.rect.height()));
        }
        for (const ztCustomScreen::selScreenInfo& g : entry->m_selScreens) {
            xml.writeEmptyElement(QStringLiteral("elementSelScreen"));
            xml.writeAttribute(QStringLiteral("SelRect_left_top"), QString::number(g.SelRect_left_top));
            xml.writeAttribute(QStringLiteral("SelRect_right_bottom"), QString::number(g.SelRect_right_bottom));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    file.write("\n");
}

// Parses and checks the file into ReadLayout values, then turns each into a list entry and a slot
// layout. Entries are appended to m_CustomWidgets without clearing it, so a second call would add
// the layouts again, up to the limit.
void ztcustomcutwidget::ImportInfo()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // The whole file is read before anything is installed: a document that
    // turns out not to be well-formed imports nothing.
    QList<ReadLayout> layouts;
    QXmlStreamReader xml(&file);
    // Enters the root element, whatever its name. An empty file fails here and is reported by the
    // hasError test below.
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("screenName")) {
                // Without the skip, the next readNextStartElement would descend into the unknown
                // element and take its children for layouts.
                xml.skipCurrentElement();
                continue;
            }
            ReadLayout l;
            const QXmlStreamAttributes a = xml.attributes();
            l.name = a.value(QLatin1String("name")).toString();
            l.rows = number(a, "row");
            l.columns = number(a, "colum");
            while (xml.readNextStartElement()) {
                const QXmlStreamAttributes e = xml.attributes();
                if (xml.name() == QLatin1String("elementScreen")) {
                    ztCustomScreen::ScreenInfo cell;
                    cell.value = number(e, "value");
                    cell.rowSpan = number(e, "rowSpan");
                    cell.columnSpan = number(e, "columnSpan");
                    cell.right_line = number(e, "right_line");
                    cell.buttom_line = number(e, "buttom_line");
                    const int x = number(e, "Rect_x"), y = number(e, "Rect_y");
                    // QRect's right and bottom edges are inclusive, so x = 2 and a written width
                    // of 222 give a right edge of 223.
                    cell.rect = QRect(QPoint(x, y), QPoint(x + number(e, "Rect_w") - 1, y + number(e, "Rect_h") - 1));
                    if (l.cells.size() < ztCustomScreen::kMaxGrid * ztCustomScreen::kMaxGrid)
                        l.cells << cell;
                } else if (xml.name() == QLatin1String("elementSelScreen") &&
                           l.groups.size() < ztCustomScreen::kMaxGrid * ztCustomScreen::kMaxGrid) {
                    ztCustomScreen::selScreenInfo g;
                    g.SelRect_left_top = number(e, "SelRect_left_top");
                    g.SelRect_right_bottom = number(e, "SelRect_right_bottom");
                    l.groups << g;
                }
                xml.skipCurrentElement();
            }
            // Missing cells are plain ones; cells past the grid belong to none.
            if (l.rows > 0 && l.columns > 0 && l.rows <= ztCustomScreen::kMaxGrid &&
                l.columns <= ztCustomScreen::kMaxGrid)
                l.cells.resize(l.rows * l.columns);
            QString why;
            if (!tilesGrid(l, &why)) {
                qCWarning(ztDebugLog) << "screen.xml: layout" << l.name << "skipped:" << why;
                continue;
            }
            // The editor keeps at most kMaxLayouts user layouts: the file
            // gets no more (the first good ones), however many it lists.
            if (m_CustomWidgets.size() + layouts.size() >= kMaxLayouts) {
                qCWarning(ztDebugLog) << "screen.xml: layout" << l.name << "skipped: more than" << kMaxLayouts;
                continue;
            }
            layouts << l;
        }
    }
    // readNextStartElement returns false at the end of an element and on a parse error alike, so
    // only this test tells a complete document from a broken one.
    if (xml.hasError()) {
        qCWarning(ztDebugLog) << "screen.xml not read:" << xml.errorString();
        return;
    }

    ZTVideoScreenLayoutManager* manager = ZTVideoScreenLayoutManager::instance();
    for (ReadLayout& l : layouts) {
        l.groups = matchingGroups(l);
        auto* entry = new ztCustomScreen(nullptr);
        entry->initLayout();
        entry->loadLayout(l.cells, l.name, l.rows, l.columns, l.groups);
        // Taken before the append, so it is the new entry's index: list position and custom slot
        // number advance together.
        const int position = m_CustomWidgets.size();
        m_CustomWidgets << entry;
        ZTVideoScreenLayout* slot =
            manager ? manager->getLayout(ZTVideoScreenLayoutManager::kFirstCustomSlot + position) : nullptr;
        // A position beyond the custom slots must not overwrite a layout outside them. The slot is
        // also null when the manager is already gone at program exit.
        if (slot && position < ZTVideoScreenLayoutManager::kCustomSlots)
            slot->SetScreens(l.cells, l.rows, l.columns);
    }
}
