/*
 * Checks the soak journal: the content texts built for shift and maintenance records, how read()
 * turns the journals of several copies into expectations and outcome tallies, how compare()
 * matches those expectations against what the tables hold, and that the Writer keeps each line
 * whole. Journals are written here as '|'-separated lines, which the helper turns into
 * tab-separated text. In the cases, a T line is an action with its table, record id and contents
 * before and after. An R line is that action's outcome, a D line is a deadlock seen and an S line
 * is a record read back.
 */
#include "tools/soak/Journal.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A journal from its lines, fields separated by '|' here for reading ease
// (contents use ',' in these cases).
QString journal(const QStringList& lines)
{
    // Each line gets a trailing newline, so the last line ends like the others.
    QString text;
    // The line is taken by value, so replace() can change this copy in place without touching the
    // list.
    for (QString line : lines)
        text += line.replace(u'|', u'\t') + u'\n';
    return text;
}

using Present = QHash<QString, QMap<int, QString>>;

} // namespace

TEST(Journal, ContentTextsMatchWhatTheDatabaseStatementsMake)
{
    // Fractional values come out with four decimals, so 12.5 becomes 12.5000.
    EXPECT_EQ(Journal::shiftContent(7, 2, "2026-11-03", 15, 40, 5, 120, 3, 8, 12.5, "no"),
              "7|2|2026-11-03|15|40|5|120|3|8|12.5000|no");
    // The two flags become 1 and 0, and the last integer is printed in ten-thousandths: 4320000
    // gives 432.0000 and 2160005 gives 216.0005.
    EXPECT_EQ(Journal::maintenanceContent(7, 7777, 3, "2026-11-07", 4, true, false, 4320000), "7|7777|3|2026-11-07|4|1|0|432.0000");
    EXPECT_EQ(Journal::maintenanceContent(7, 7777, 3, "2026-11-07", 4, false, true, 2160005), "7|7777|3|2026-11-07|4|0|1|216.0005");
    // Average piecework is repriced by the month's calculation: its price is no part of it.
    EXPECT_EQ(Journal::maintenanceContent(7, 7778, 3, "2026-11-07", 4, false, false, 2200000), "7|7778|3|2026-11-07|4|0|0|*");
}

TEST(Journal, ComparesWhatEachCopyWasToldWithWhatTheTablesHold)
{
    struct Case {
        const char* name;
        QStringList journal;
        Present present;
        int wrong;
    };
    // Each case gives the number of problems expected. An insert whose outcome was lost may be
    // present or absent, but not twice. A copy killed during a change may leave the before or the
    // after contents. A read-back must show one of those two, and a later change then starts from
    // it.
    const Case cases[] = {
        {"a told insert is there",
         {"T|1|add-shift|smena|0|-|a", "R|1|done|101|"}, {{"smena", {{101, "a"}}}}, 0},
        {"a told insert is missing",
         {"T|1|add-shift|smena|0|-|a", "R|1|done|101|"}, {}, 1},
        {"a refused insert was written anyway",
         {"T|1|add-shift|smena|0|-|a", "R|1|duplicate|0|"}, {{"smena", {{101, "a"}}}}, 1},
        {"an insert never told may stand",
         {"T|1|add-maintenance|fatigue|0|-|m", "R|1|lost|0|server closed the connection"}, {{"fatigue", {{9, "m"}}}}, 0},
        {"an insert never told may be missing",
         {"T|1|add-maintenance|fatigue|0|-|m", "R|1|lost|0|"}, {}, 0},
        {"an insert never told stands once only",
         {"T|1|add-maintenance|fatigue|0|-|m", "R|1|lost|0|"}, {{"fatigue", {{9, "m"}, {10, "m"}}}}, 1},
        {"a told change that did not stay",
         {"T|1|add-shift|smena|0|-|a", "R|1|done|101|", "T|2|change-shift|smena|101|a|b", "R|2|done|0|"},
         {{"smena", {{101, "a"}}}}, 1},
        {"a refused change left the record as it was",
         {"T|1|add-shift|smena|0|-|a", "R|1|done|101|", "T|2|change-shift|smena|101|a|b", "R|2|closed|0|Месяц закрыт"},
         {{"smena", {{101, "a"}}}}, 0},
        {"a copy killed during a change: before or after, not a third",
         {"T|1|add-shift|smena|0|-|a", "R|1|done|101|", "T|2|change-shift|smena|101|a|b"}, {{"smena", {{101, "c"}}}}, 1},
        {"a copy killed during a change: after",
         {"T|1|add-shift|smena|0|-|a", "R|1|done|101|", "T|2|change-shift|smena|101|a|b"}, {{"smena", {{101, "b"}}}}, 0},
        {"a copy killed during a delete: the record stays whole",
         {"T|1|add-shift|smena|0|-|a", "R|1|done|101|", "T|2|delete-shift|smena|101|a|-"}, {{"smena", {{101, "a"}}}}, 0},
        {"a told delete left the record",
         {"T|1|add-shift|smena|0|-|a", "R|1|done|101|", "T|2|delete-shift|smena|101|a|-", "R|2|done|0|"},
         {{"smena", {{101, "a"}}}}, 1},
        {"read back after a lost change, then changed again",
         {"T|1|add-shift|smena|0|-|a", "R|1|done|101|", "T|2|change-shift|smena|101|a|b", "R|2|lost|0|", "S|smena|101|b",
          "T|3|change-shift|smena|101|b|c", "R|3|done|0|"},
         {{"smena", {{101, "c"}}}}, 0},
        {"read back half-written after a lost change",
         {"T|1|add-shift|smena|0|-|a", "R|1|done|101|", "T|2|change-shift|smena|101|a|b", "R|2|lost|0|", "S|smena|101|x"},
         {{"smena", {{101, "x"}}}}, 1},
        {"a month rebuild and a closing touch no record",
         {"T|1|rebuild-shift|month|0|-|-", "R|1|done|0|", "T|2|close|month|0|-|-", "R|2|done|0|"}, {}, 0},
    };
    for (const Case& c : cases) {
        const Journal::Expectations e = Journal::read({journal(c.journal)});
        // Problems found while reading the journal and differences from the tables are counted
        // together.
        const QStringList wrong = e.tally.problems + Journal::compare(e, c.present);
        EXPECT_EQ(wrong.size(), c.wrong) << c.name << ": " << wrong.join("; ").toStdString();
    }
}

TEST(Journal, CountsOutcomesOverAllCopiesJournals)
{
    // Across both copies five T lines count as actions. The delete in the second journal has no R
    // line, so it counts as untold, and the D line counts as a deadlock without being an outcome.
    const QString one = journal({"T|1|add-shift|smena|0|-|a", "D|1|deadlock detected", "R|1|done|5|", "T|2|add-shift|smena|0|-|b",
                                 "R|2|duplicate|0|", "T|3|change-shift|smena|5|a|c", "R|3|closed|0|Месяц закрыт"});
    const QString two = journal({"T|1|average|month|0|-|-", "R|1|error|0|нет связи", "T|2|delete-shift|smena|7|x|-"});
    const Journal::Expectations e = Journal::read({one, two});
    EXPECT_EQ(e.tally.actions, 5);
    EXPECT_EQ(e.tally.done, 1);
    EXPECT_EQ(e.tally.duplicates, 1);
    EXPECT_EQ(e.tally.closed, 1);
    EXPECT_EQ(e.tally.errors, 1);
    EXPECT_EQ(e.tally.untold, 1);
    EXPECT_EQ(e.tally.deadlocks, 1);
    // Only the text of an error outcome is kept; the closed month's text is not.
    EXPECT_EQ(e.tally.errorTexts, QStringList{"нет связи"});
}

TEST(Journal, WriterKeepsEveryLineWholeForTheReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("copy.journal");
    {
        Journal::Writer w(path);
        ASSERT_TRUE(w.isOpen());
        w.write({"T", "1", "add-shift", "smena", "0", "-", "a"});
        // The field holds a tab and a newline, and the reader must get them back as spaces;
        // otherwise the line would split into extra fields and lines.
        w.write({"R", "1", "error", "0", "two\tlines\nof text"});
        w.write({"T", "2", "add-shift", "smena", "0", "-", "b"});
        // no end: the copy was killed here
    }
    // The Writer was destroyed at the end of the block above, before the file is opened for
    // reading.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const Journal::Expectations e = Journal::read({QString::fromUtf8(f.readAll())});
    EXPECT_EQ(e.tally.actions, 2);
    EXPECT_EQ(e.tally.errorTexts, QStringList{"two lines of text"});
    // The last insert has no outcome, so its contents are listed among the untold inserts of its
    // table.
    EXPECT_EQ(e.untoldInserts.value("smena"), QStringList{"b"});
}
