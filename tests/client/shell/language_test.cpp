// Language file: reading by position, and the file the build makes from
// res/lang/ENU.tsv.
#include "shell_test_env.h"

#include "cxmllanguage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace {

// Puts the bytes in a new file and gives back its path. The counter makes names differ from call
// to call (l1.xml, l2.xml), whatever directory freshDir() returns.
QString writeFile(const QByteArray& content)
{
    static int n = 0;
    const QString path = shelltest::freshDir(QStringLiteral("lang")) + QStringLiteral("/l%1.xml").arg(++n);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    // The QFile destructor flushes and closes on return, so ReadXml() finds the whole content on
    // disk.
    return path;
}

// Encodes text as UTF-16 behind the mark FF FE. The units are copied in the host's byte order, so
// mark and data agree on a little-endian machine.
QByteArray utf16(const QString& text)
{
    QByteArray b("\xFF\xFE", 2);
    // QString::size() counts 16-bit units, hence twice as many bytes. The explicit length matters:
    // "<" is 3C 00, and a zero-terminated append would stop at that second byte.
    b.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return b;
}

} // namespace

// The position among the string elements is the only number a text has. In the row with empty
// elements A is 0, the two empties are 1 and 2 and D is 3; a reader that dropped empties would
// move D to 1.
TEST(Language, TextsAreNumberedByStringElementsInDocumentOrder)
{
    struct Row {
        const char* name;
        QByteArray xml;
        QStringList texts;
    };
    const std::vector<Row> rows = {
        {"three under the root", "<r><string>A</string><string>B</string><string>C</string></r>", {"A", "B", "C"}},
        {"nested in groups", "<r><g><string>A</string><h><string>B</string></h></g><string>C</string></r>",
         {"A", "B", "C"}},
        {"other letter case ignored", "<r><string>A</string><String>x</String><STRING>y</STRING><string>B</string></r>",
         {"A", "B"}},
        {"empty element keeps its number", "<r><string>A</string><string/><string></string><string>D</string></r>",
         {"A", "", "", "D"}},
        {"entities, references and CDATA",
         "<r><string>a &amp; b &lt;c&gt;</string><string>&#x263A;&#65;</string><string><![CDATA[<x>]]></string></r>",
         {"a & b <c>", QString(QChar(0x263A)) + "A", "<x>"}},
        {"white space kept", "<r><string>  two  spaces \n</string></r>", {"  two  spaces \n"}},
        {"attributes and comments ignored", "<r><!-- c --><string id=\"9\">A</string><?pi x?><string>B</string></r>",
         {"A", "B"}},
        {"malformed: texts before the error", "<r><string>A</string><string>B</string><oops></r><string>C</string>",
         {"A", "B"}},
        {"UTF-16 by its byte-order mark", utf16(QString::fromUtf8("<r><string>\xc3\xa9t\xc3\xa9</string></r>")),
         {QString::fromUtf8("\xc3\xa9t\xc3\xa9")}},
    };
    for (const Row& r : rows) {
        CXmlLanguage table;
        table.ReadXml(writeFile(r.xml));
        EXPECT_EQ(table.count(), r.texts.size()) << r.name;
        for (int i = 0; i < r.texts.size(); ++i)
            EXPECT_EQ(table.LoadStringFromID(i), r.texts[i]) << r.name << " #" << i;
        // One past the end and -1 are the two nearest invalid numbers; both give an empty text.
        // QString's comparison treats null and empty as equal, so either would pass.
        EXPECT_EQ(table.LoadStringFromID(r.texts.size()), QString()) << r.name;
        EXPECT_EQ(table.LoadStringFromID(-1), QString()) << r.name;
    }
}

TEST(Language, AFileThatCannotBeOpenedGivesNoTexts)
{
    CXmlLanguage table;
    table.ReadXml(shelltest::freshDir(QStringLiteral("none")) + QStringLiteral("/missing.xml"));
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.LoadStringFromID(0), QString());
}

// Compares in one direction text by text, then uses the count and a gap to cover the numbers the
// table leaves out.
TEST(Language, TheBuiltFileHoldsEveryTextOfTheTableAtItsNumber)
{
    const QString xml = shelltest::appDir() + QStringLiteral("/Language/ENU.xml");
    // Starts at a failing value, so a run that never sets it cannot pass for exit code 0.
    int rc = -1;
    const QString lint = shelltest::run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xml}, &rc);
    EXPECT_EQ(rc, 0) << lint.toStdString();

    CXmlLanguage table;
    table.ReadXml(xml);
    QFile tsv(qEnvironmentVariable("ZT_TEST_SOURCE_DIR") + QStringLiteral("/res/lang/ENU.tsv"));
    ASSERT_TRUE(tsv.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream ts(&tsv);
    ts.setCodec("UTF-8");
    int highest = -1;
    int written = 0;
    QSet<int> numbers;
    while (!ts.atEnd()) {
        const QString line = ts.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int n = line.section(QLatin1Char('\t'), 0, 0).toInt();
        // Takes everything after the first tab, so tabs inside a text survive: "5\ta\tb" gives
        // number 5 and text "a\tb".
        QString text = line.section(QLatin1Char('\t'), 1);
        // An entry is one line, so a line break is written as a backslash and an n, and is turned
        // back before comparing.
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        EXPECT_EQ(table.LoadStringFromID(n), text) << n;
        // A real text of the placeholder's form could not be told from a number without a text.
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("^\\[T\\d+\\]$")))) << n;
        highest = qMax(highest, n);
        numbers.insert(n);
        ++written;
    }
    // Without this an empty table would pass, as the loop would have compared nothing.
    EXPECT_GT(written, 10);
    // Numbers start at 0 and gaps are filled: entries 0, 2 and 5 need a count of 6.
    EXPECT_EQ(table.count(), highest + 1);
    // Numbers nobody wrote yet show as a visible placeholder.
    int unwritten = 0;
    // Finds the lowest number without an entry; 0, 1 and 3 give 2.
    while (numbers.contains(unwritten))
        ++unwritten;
    // The gap must lie below the highest number, since beyond it the table ends and there is no
    // placeholder to see. A table without gaps stops here.
    ASSERT_LT(unwritten, highest);
    EXPECT_EQ(table.LoadStringFromID(unwritten), QStringLiteral("[T%1]").arg(unwritten));
    // The process-wide table is this file.
    EXPECT_EQ(LoadStringFromID(1871), table.LoadStringFromID(1871));
}

TEST(Language, TheStartAndCloseScreensShowNoPlaceholder)
{
    // Registration (both steps, the questions and the strength meter),
    // login (both pages), the password reset, the close question and
    // screen, the fatal notice, the confirmation box and the file dialog's
    // refusal.
    const int shown[] = {21,   65,   108,  112,  151,  177,  206,  277,  303,  315,  755,  912,  934,  944,
                         945,  946,  947,  948,  949,  950,  951,  952,  953,  954,  955,  956,  957,  958,
                         959,  960,  961,  962,  963,  964,  965,  966,  967,  968,  969,  970,  971,  972,
                         973,  974,  975,  976,  977,  978,  979,  980,  981,  982,  1048, 1133, 1143, 1144,
                         1323, 1843, 1844, 1863, 1871, 5001, 5002, 5003, 5004};
    for (int n : shown) {
        // The two checks catch different faults: a number outside the table gives an empty text,
        // one inside it without an entry gives "[T" and the number.
        const QString text = LoadStringFromID(n);
        EXPECT_FALSE(text.isEmpty()) << n;
        EXPECT_FALSE(text.startsWith(QStringLiteral("[T"))) << n;
    }
}

TEST(Language, TheProcessWideTableIsGoneAfterRelease)
{
    const QString xml = shelltest::appDir() + QStringLiteral("/Language/ENU.xml");
    UnInitXmlLanguage();
    EXPECT_EQ(LoadStringFromID(108), QString());
    // Loads the table again because it is shared by the whole process: tests that run later call
    // LoadStringFromID() without loading it themselves.
    InitXmlLanguage(xml);
    EXPECT_FALSE(LoadStringFromID(108).isEmpty());
}
