/*
 * Lays out one pay statement, or a month's statements, as report pages, and writes the same
 * statement into workbook cells. sourceOf flattens the statement's shown rows into a TableSource
 * whose columns sourceColumns names, and definition builds bands that read those same column
 * names, so the two must change together. Every source row repeats the heading values and all
 * totals, so the repeated group header and the footer can take them from whichever row they see.
 * layout joins definition and source through layoutReport; layoutAll concatenates the pages of
 * several layouts; writeCells puts the heading, lines and totals into sheet 1 of a CellWriter.
 */
#include "reports/PayStatementPrint.h"
#include "reports/ReportLayout.h"
#include "reports/engine/CellWriter.h"

using namespace report;
using namespace LayoutStyle;
using PayStatement::ShownRow;
using PayStatement::Statement;

namespace PayStatementPrint {

namespace {

// The columns of a line: where it stands and the field it prints.
struct Column {
    // field is the source column the line prints (and its "_b" twin), title is UTF-8 heading text,
    // x and w place it across the page, and number right-aligns it on paper and makes it a numeric
    // cell in the workbook.
    const char* field;
    const char* title;
    double x, w;
    bool number;
};

// The order here fixes the order of source columns, heading labels, detail fields and workbook
// columns A to I. Each x is the previous x plus its w (0+50=50, 50+36=86, … 154+18=172), so the
// last column ends at 190.
const Column kColumns[] = {
    {"title", "Изделие / работа", 0, 50, false},
    {"operation", "Операция", 50, 36, false},
    {"colour", "Цвет", 86, 16, false},
    {"good", "Годные", 102, 14, true},
    {"rejects", "Брак", 116, 11, true},
    {"price", "Цена", 127, 15, true},
    {"hours", "Часы", 142, 12, true},
    {"amount", "Сумма", 154, 18, true},
    {"net", "Без р/к", 172, 18, true},
};

// The totals table in the footer: a title and four figures.
const Column kTotalColumns[] = {
    {"", "", 40, 50, false},
    {"v", "Начислено", 90, 25, true},
    {"n", "Без р/к", 115, 25, true},
    {"p", "Пред. месяц", 140, 25, true},
    {"c", "Изменение", 165, 25, true},
};
// The footer and sourceColumns reserve six total rows; the source rows line up with those columns
// only when shownTotals gives exactly six totals, since sourceOf appends all it returns.
constexpr int kTotals = 6;

// Five heading columns, then each line field plain and with "_b", then per total a title "tN" and
// four figures "tN_v", "tN_n", "tN_p", "tN_c": 5 + 9·2 + 6·5 = 53 names, e.g. "t2_p" is the
// previous-month figure of the third total.
QStringList sourceColumns()
{
    QStringList c{QStringLiteral("worker"), QStringLiteral("name"), QStringLiteral("position"), QStringLiteral("month"),
                  QStringLiteral("state")};
    // A line's texts twice: plain for lines, bold for titles, subtotals and totals.
    for (const Column& col : kColumns) {
        // The plain name comes first and the "_b" name second; sourceOf appends values in this
        // same order.
        c << QString::fromLatin1(col.field);
        c << QString::fromLatin1(col.field) + QStringLiteral("_b");
    }
    for (int t = 0; t < kTotals; ++t) {
        // Entry 0 of kTotalColumns has an empty field, so the title column is the bare "tN" and
        // only entries 1 to 4 add a suffix.
        c << QStringLiteral("t%1").arg(t);
        for (int k = 1; k < 5; ++k)
            c << QStringLiteral("t%1_%2").arg(t).arg(QString::fromLatin1(kTotalColumns[k].field));
    }
    return c;
}

// Matches the field names of kColumns; an operation-less row shows its note in the operation
// column, and any name not matched, "net" included, falls through to the net text.
QString fieldText(const ShownRow& r, const QString& field)
{
    if (field == QLatin1String("title"))
        return r.title;
    if (field == QLatin1String("operation"))
        return r.operation.isEmpty() ? r.note : r.operation;
    if (field == QLatin1String("colour"))
        return r.colour;
    if (field == QLatin1String("good"))
        return r.good;
    if (field == QLatin1String("rejects"))
        return r.rejects;
    if (field == QLatin1String("price"))
        return r.price;
    if (field == QLatin1String("hours"))
        return r.hours;
    if (field == QLatin1String("amount"))
        return r.amount;
    return r.net;
}

// One source row per shown row, its values appended in exactly the order sourceColumns names them.
TableSource sourceOf(const Statement& st)
{
    TableSource source(sourceColumns());
    const QVector<PayStatement::ShownTotal> totals = PayStatement::shownTotals(st);
    const QString state = QStringLiteral("Месяц ") + st.stateText();
    for (const ShownRow& r : PayStatement::shownRows(st)) {
        QVector<QVariant> row{st.worker, st.name, st.position, st.monthTitle(), state};
        // Every style other than Line (titles, subtotals, totals) counts as bold: its text goes to
        // the "_b" column and the plain one stays empty, and the other way round for a line, so at
        // most one of the two stacked detail fields prints anything.
        const bool bold = r.style != ShownRow::Line;
        for (const Column& col : kColumns) {
            const QString text = fieldText(r, QString::fromLatin1(col.field));
            row << (bold ? QVariant(QString()) : QVariant(text));
            row << (bold ? QVariant(text) : QVariant(QString()));
        }
        // The same totals are appended to each row, so any row can feed the footer.
        for (const PayStatement::ShownTotal& t : totals)
            row << t.title << t.value << t.net << t.previous << t.change;
        source.addRow(row);
    }
    return source;
}

ReportDefinition definition(const Statement& st)
{
    ReportDefinition def;
    def.title = title(st);
    def.page.orientation = PaperOrientation::Portrait;

    // The heading, on every page of the statement.
    Group& g = def.addGroup(QStringLiteral("worker"), QStringLiteral("worker"));
    // The heading is printed again on each page a long statement runs over.
    g.repeatHeader = true;
    Band& h = g.header;
    h.addBox({0, 0, kWidth, 8}, titleShade());
    h.addLabel({2, 0, 80, 8}, QStringLiteral("Расчётный лист")).setName("Caption").setFont(totalFont());
    h.addField({80, 0, kWidth - 82, 8}, QStringLiteral("month")).setName("Month").setFont(headingFont()).setAlignment(kRight);
    h.addLabel({0, 9, 25, 5}, QStringLiteral("Работник:")).setFont(detailFont());
    h.addField({25, 9, 105, 5}, QStringLiteral("name")).setName("Worker").setFont(headingFont());
    h.addField({130, 9, kWidth - 130, 5}, QStringLiteral("state")).setName("State").setFont(detailFont()).setAlignment(kRight);
    h.addLabel({0, 14, 25, 5}, QStringLiteral("Должность:")).setFont(detailFont());
    h.addField({25, 14, kWidth - 25, 5}, QStringLiteral("position")).setName("Position").setFont(detailFont());
    // Column titles sit at y 20, below the worker, state and position rows, and align like the
    // figures beneath them.
    for (const Column& col : kColumns)
        h.addLabel({col.x, 20, col.w, 5}, QString::fromUtf8(col.title))
            .setFont(font(8, true))
            .setAlignment(col.number ? kRight : Qt::AlignLeft | Qt::AlignVCenter);
    // The rule under the titles at 25.5 ends inside the 27-high header, leaving a small gap before
    // the first line.
    h.addLine({0, 25.5}, {kWidth, 25.5});
    h.height = 27;

    Band& d = def.detail;
    // The detail band is as high as its fields, so the lines follow one another without gaps.
    d.height = 4.5;
    for (const Column& col : kColumns) {
        const QString field = QString::fromLatin1(col.field);
        const Qt::Alignment align = col.number ? kRight : Qt::AlignLeft | Qt::AlignVCenter;
        d.addField({col.x, 0, col.w, 4.5}, field).setName(field).setFont(smallFont()).setAlignment(align);
        // The bold field occupies the same rectangle as the plain one; sourceOf leaves one of the
        // two empty for each row.
        d.addField({col.x, 0, col.w, 4.5}, field + QStringLiteral("_b"))
            .setName(field + QStringLiteral("_b"))
            .setFont(font(8, true))
            .setAlignment(align);
    }

    // The totals beside the previous month's.
    Band& f = g.footer;
    // The figure titles take the row at y 3 and total t the row at 3 + 5·(t+1): t 0 at 8 up to t 5
    // at 33. The box starts one unit left of the title column (39) and is 5·7 + 0.5 = 35.5 high;
    // the band is 3 + 35 + 2 = 40 high.
    const double top = 3, rowH = 5;
    f.addLine({0, 1}, {kWidth, 1});
    for (int k = 1; k < 5; ++k)
        f.addLabel({kTotalColumns[k].x, top, kTotalColumns[k].w, rowH}, QString::fromUtf8(kTotalColumns[k].title))
            .setFont(font(8, true))
            .setAlignment(kRight);
    for (int t = 0; t < kTotals; ++t) {
        const double y = top + rowH * (t + 1);
        f.addField({kTotalColumns[0].x, y, kTotalColumns[0].w, rowH}, QStringLiteral("t%1").arg(t)).setFont(headingFont());
        for (int k = 1; k < 5; ++k) {
            const QString name = QStringLiteral("t%1_%2").arg(t).arg(QString::fromLatin1(kTotalColumns[k].field));
            f.addField({kTotalColumns[k].x, y, kTotalColumns[k].w, rowH}, name).setName(name).setFont(headingFont()).setAlignment(kRight);
        }
    }
    // An invalid QColor is passed as the fill, with a frame on all sides.
    f.addBox({kTotalColumns[0].x - 1, top, kWidth - kTotalColumns[0].x + 1, rowH * (kTotals + 1) + 0.5}, QColor(), AllSides);
    f.height = top + rowH * (kTotals + 1) + 2;

    addPageNumber(def.pageFooter);
    return def;
}

} // namespace

QString monthTitle(const MonthRange& month)
{
    return MonthRange::monthName(month.month) + QStringLiteral(" ") + QString::number(month.year);
}

QString title(const Statement& st)
{
    return QStringLiteral("Расчётный лист: %1, %2").arg(st.name, st.monthTitle());
}

// The definition and the source are built from the same statement, so header texts and column
// names agree.
PageModel layout(const Statement& st)
{
    return layoutReport(definition(st), sourceOf(st));
}

// The pages of each statement are moved into one model in turn and numbered by their position in
// it: after a statement of two pages, the next one starts at 3. Each statement's setup overwrites
// the one before, so the last one stays; no statements give no pages, which Button3Click reports
// as a month without pay.
PageModel layoutAll(const QVector<Statement>& statements, const MonthRange& month)
{
    PageModel all;
    all.title = QStringLiteral("Расчётные листы за ") + monthTitle(month);
    for (const Statement& st : statements) {
        PageModel one = layout(st);
        all.setup = one.setup;
        for (Page& page : one.pages) {
            page.number = all.pages.size() + 1;
            all.pages.append(std::move(page));
        }
    }
    return all;
}

// Writes into sheet 1 from `row`: the caption and month, name and position, and the state on the
// first four rows, a blank row, the column titles, one row per shown row, a blank row, the figure
// titles in columns 2 to 5, then one row per total. Starting at row 1, the titles land on row 6
// and the first line on row 7.
int writeCells(const Statement& st, CellWriter& cells, int row)
{
    cells.WriteCellFormatted(1, 1, row, QStringLiteral("Расчётный лист"), true, true, true);
    cells.WriteCellFormatted(1, 2, row, st.monthTitle(), true, true, true);
    cells.WriteCellFormatted(1, 1, row + 1, QStringLiteral("Работник:"), true, true, false);
    cells.WriteCellFormatted(1, 2, row + 1, st.name, true, true, true);
    cells.WriteCellFormatted(1, 1, row + 2, QStringLiteral("Должность:"), true, true, false);
    cells.WriteCellFormatted(1, 2, row + 2, st.position, true, true, false);
    cells.WriteCellFormatted(1, 1, row + 3, QStringLiteral("Месяц ") + st.stateText(), true, true, false);
    // Moves past the four heading rows and one blank row.
    row += 5;
    int c = 1;
    for (const Column& col : kColumns)
        cells.WriteCellFormatted(1, c++, row, QString::fromUtf8(col.title), true, true, true);
    ++row;
    for (const ShownRow& r : PayStatement::shownRows(st)) {
        const bool bold = r.style != ShownRow::Line;
        c = 1;
        for (const Column& col : kColumns) {
            const QString text = fieldText(r, QString::fromLatin1(col.field));
            // Figures go in as numbers; names stay text whatever they look like.
            cells.WriteCellFormatted(1, c++, row, text, !col.number, true, bold);
        }
        ++row;
    }
    ++row;
    c = 2;
    for (int k = 1; k < 5; ++k)
        cells.WriteCellFormatted(1, c++, row, QString::fromUtf8(kTotalColumns[k].title), true, true, true);
    ++row;
    for (const PayStatement::ShownTotal& t : PayStatement::shownTotals(st)) {
        cells.WriteCellFormatted(1, 1, row, t.title, true, true, true);
        const QString figures[] = {t.value, t.net, t.previous, t.change};
        c = 2;
        for (const QString& figure : figures)   // a change "+12,50" is the number 12,50
            cells.WriteCellFormatted(1, c++, row, figure.startsWith(u'+') ? figure.mid(1) : figure, false, true, false);
        ++row;
    }
    // The row after the last total, which the caller uses to place the next statement.
    return row;
}

void writeCells(const QVector<Statement>& statements, CellWriter& cells)
{
    int row = 1;
    for (const Statement& st : statements)
        row = writeCells(st, cells, row) + 1;
}

} // namespace PayStatementPrint
