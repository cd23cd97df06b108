/*
 * Turns the program's arguments into an Options value and runs one command against the database
 * without any window. main() starts a Qt application on the offscreen platform, applies the
 * process locale and hands the arguments to run(). run() parses them; help and version need no
 * database, while the other commands open the data module, make the session read-only and dispatch
 * to checkMonth, report, timesheet or statement. Each of those writes its file through writeFile,
 * which fills a temporary file and renames it over the target. Argument errors end with status 2,
 * failures with status 1, and month-check findings with status 3.
 */
#include "app/CommandLine.h"
#include "app/ImportCommand.h"
#include "db/Command.h"
#include "db/ConnectionText.h"
#include "db/DbError.h"
#include "db/ErrorSink.h"
#include "db/ProcessLocale.h"
#include "db/TDataModule6.h"
#include "ledger/MonthCheck.h"
#include "ledger/MonthCheckText.h"
#include "ledger/PayStatement.h"
#include "ledger/TimesheetSql.h"
#include "reports/PayStatementPrint.h"
#include "reports/SummaryReports.h"
#include "reports/TForm16.h"
#include "reports/TForm17.h"
#include "reports/TForm20.h"
#include "reports/TForm21.h"
#include "reports/engine/CellWriter.h"
#include "timesheets/TForm15.h"
#include "timesheets/TimesheetExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace CommandLine {

namespace {

// parse matches these against the text before any "=", so "--month=2026-03" and "--month 2026-03"
// reach the same branch.
const QString kCheckMonth = QStringLiteral("--check-month");
const QString kReport = QStringLiteral("--report");
const QString kTimesheet = QStringLiteral("--timesheet");
const QString kStatement = QStringLiteral("--statement");
const QString kHelp = QStringLiteral("--help");
const QString kVersion = QStringLiteral("--version");

// The options Qt's own applications take (with one dash or two): the
// windows' start passes them on to Qt, so they are no wrong option.
bool isQtOption(const QString& argument)
{
    // Compared with the argument after its first two characters, so only the double-dash form
    // matches; isCommand calls this only for arguments that start with "--".
    static const QStringList names = {
        QStringLiteral("platform"),  QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),    QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("reverse"),         QStringLiteral("session"),
        QStringLiteral("style"),     QStringLiteral("stylesheet"),         QStringLiteral("widgetcount"),
        QStringLiteral("display"),   QStringLiteral("geometry"),           QStringLiteral("fontengine"),
        QStringLiteral("qmljsdebugger"), QStringLiteral("nograb"),         QStringLiteral("dograb"),
        QStringLiteral("sync"),      QStringLiteral("title"),              QStringLiteral("name"),
        QStringLiteral("visual"),    QStringLiteral("ncols"),              QStringLiteral("cmap"),
        QStringLiteral("dialogs"),
    };
    // For "--style=fusion" this gives "style=fusion", and the section before "=" gives "style",
    // which is in the list, so the argument counts as Qt's.
    QString name = argument.mid(2);
    name = name.section(QLatin1Char('='), 0, 0);
    return names.contains(name);
}

// One report as the command line names it; parse uses `workbook` to refuse --xlsx for reports
// where it is false.
struct ReportKind {
    const char* name;
    QString (*caption)();
    bool workbook;   // the production workbook is its --xlsx
};

// The table's order is the order of the names that the unknown-report message lists.
const ReportKind kReports[] = {
    {"workers", &SummaryReports::workersCaption, false},
    {"workers-detailed", &SummaryReports::workersDetailedCaption, false},
    {"products", &SummaryReports::productsCaption, true},
    {"products-detailed", &SummaryReports::productsDetailedCaption, true},
};

// Linear search by exact name, with nullptr for an unknown one; parse refuses unknown names, so
// report() and the checks at the end of parse dereference the result unchecked.
const ReportKind* reportKind(const QString& name)
{
    for (const ReportKind& k : kReports)
        if (name == QLatin1String(k.name))
            return &k;
    return nullptr;
}

// Any name other than the first three yields TForm21; report() passes only names parse accepted,
// so in practice that is "products-detailed".
std::unique_ptr<ReportLayout> makeLayout(const QString& name, Database& db)
{
    if (name == QLatin1String("workers"))
        return std::make_unique<TForm16>(db);
    if (name == QLatin1String("products"))
        return std::make_unique<TForm17>(db);
    if (name == QLatin1String("workers-detailed"))
        return std::make_unique<TForm20>(db);
    return std::make_unique<TForm21>(db);
}

// The pay timesheet's variants as the window's menu names them.
struct TimesheetKind {
    const char* name;
    const char* title;
    // A null `sql` marks the shift timesheet: timesheet() prints it through TForm15, and parse
    // allows --pdf only for this kind.
    QString (*sql)();
    bool night;      // the night mark's column
    bool hourPay;    // the pay of one hour
};

// "maintenance" and "average" share hTabelTyped and differ only in the argument their lambdas
// pass; captureless lambdas convert to the plain function pointer the field holds.
const TimesheetKind kTimesheets[] = {
    {"shift", "Табель по сменам", nullptr, false, false},
    {"piecework", "Табель сделка", &TimesheetSql::hTabel0, false, true},
    {"maintenance", "Табель хоз. работ", [] { return TimesheetSql::hTabelTyped(7777); }, true, true},
    {"average", "Табель ср. сдельная", [] { return TimesheetSql::hTabelTyped(7778); }, true, true},
    {"all", "Общий табель", &TimesheetSql::hTabelAll, false, false},
};

// Same exact-name lookup as reportKind, returning nullptr for names not in the table.
const TimesheetKind* timesheetKind(const QString& name)
{
    for (const TimesheetKind& k : kTimesheets)
        if (name == QLatin1String(k.name))
            return &k;
    return nullptr;
}

// Joins the names for error messages, e.g. the reports give
// "workers|workers-detailed|products|products-detailed".
QString names(const QStringList& list)
{
    return list.join(QLatin1Char('|'));
}

// Names in table order, so the messages follow kReports.
QStringList reportNames()
{
    QStringList out;
    for (const ReportKind& k : kReports)
        out << QString::fromLatin1(k.name);
    return out;
}

// Names in table order, so the messages follow kTimesheets.
QStringList timesheetNames()
{
    QStringList out;
    for (const TimesheetKind& k : kTimesheets)
        out << QString::fromLatin1(k.name);
    return out;
}

// The command's refusals of the data module reach its error output.
class StreamErrorSink : public ErrorSink {
public:
    // Holds only a reference: the stream must outlive the sink, which run() ensures by building
    // the sink from its own `err` before the data module.
    explicit StreamErrorSink(QTextStream& err) : m_err(err) {}
    void showError(const QString& text) override { m_err << text << Qt::endl; }

private:
    QTextStream& m_err;
};

// A failure after the arguments were read: the database, a file.
class Failure : public std::runtime_error {
public:
    // Keeps the QString so run() prints the message as given; std::runtime_error is still the
    // base, so what() carries a UTF-8 copy.
    explicit Failure(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Writes `target` whole or not at all: `write` fills a new file beside it,
// which then takes the target's name (an earlier file of that name is
// replaced). The file gets the permissions a new file of the user gets.
void writeFile(const QString& target, const std::function<void(const QString& path)>& write)
{
    const QFileInfo info(target);
    // The temporary file sits in the target's own directory so the final rename does not cross
    // file systems; for "out/march.pdf" it is "out/.march.pdf." followed by six characters
    // QTemporaryFile fills in.
    QTemporaryFile part(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    // open() creates the file; a missing or read-only directory fails here, before any data is
    // prepared for writing.
    if (!part.open())
        throw Failure(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(target, part.errorString()));
    // Closed so `write` can open the path itself; the object still owns the name and removes the
    // file when destroyed unless auto-removal is turned off.
    part.close();
    // Only workbook and report errors become a Failure here; anything else propagates to run(). In
    // every case the temporary file is removed and the target is left as it was.
    try {
        write(part.fileName());
    } catch (const WorkbookError& e) {
        throw Failure(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(target, e.text()));
    } catch (const report::ReportError&) {
        throw Failure(QStringLiteral("Не удалось записать файл \"%1\"").arg(target));
    }
    // umask can only be read by setting it, so it is set to 0 and restored at once. QTemporaryFile
    // creates its file for the owner only; with a umask of 022 the file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(part.fileName()).constData(), 0666 & ~mask);
    // On POSIX, rename replaces an existing target in one step, so a reader sees either the old
    // file or the whole new one.
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(info.absoluteFilePath()).constData())
        != 0)
        throw Failure(QStringLiteral("Не удалось записать файл \"%1\"").arg(target));
    // The data now lives under the target's name; auto-removal is turned off so the destructor
    // does not try to delete the temporary name.
    part.setAutoRemove(false);
}

// Prints one tab-separated line per finding (date, place, worker, text), then the summary. It
// returns its result through `status` so run() can exit with kFindings (3) rather than kDone (0).
void checkMonth(TDataModule6& dm, const Options& o, QTextStream& out, int& status)
{
    const MonthCheck::Result result = MonthCheck::run(dm, o.month);
    for (const MonthCheck::Finding& f : result.findings)
        out << f.date.toString(QStringLiteral("dd.MM.yyyy")) << '\t' << MonthCheck::placeText(f) << '\t' << f.worker
            << '\t' << f.text << '\n';
    out << MonthCheck::summaryText(result) << Qt::endl;
    status = result.isClean() ? kDone : kFindings;
}

// The PDF branch builds the named layout and paginates it. The workbook branch always exports the
// same production query whatever the kind; parse allows it only for the two product reports.
void report(TDataModule6& dm, const Options& o, QTextStream& out)
{
    // Dereferenced unchecked: parse has already refused names not in kReports.
    const ReportKind& kind = *reportKind(o.kind);
    if (!o.pdf.isEmpty()) {
        // prepare returns a reference, and both `pages` and the layout are used only inside this
        // branch. The layout's query is closed before the file is written.
        const std::unique_ptr<ReportLayout> layout = makeLayout(o.kind, dm.ADO_DB);
        const report::PageModel& pages = SummaryReports::prepare(*layout, kind.caption(), o.from, o.to, o.productType);
        layout->query().close();
        writeFile(o.pdf, [&](const QString& path) { report::writePdf(pages, path); });
        out << layout->title().trimmed() << QStringLiteral(": страниц %1, файл %2").arg(pages.pageCount()).arg(o.pdf)
            << Qt::endl;
        return;
    }
    // The period and product type from --from, --to and --type go into the query before it is read
    // into the workbook; the printed count is the query's row count.
    Dataset query(dm.ADO_DB, QStringLiteral("XLS_Rep"));
    query.setSql(SummaryReports::productionSql());
    SummaryReports::openProduction(query, o.from, o.to, o.productType);
    WorkbookWriter cells;
    SummaryReports::writeProduction(query, cells);
    writeFile(o.xlsx, [&](const QString& path) { cells.save(path); });
    out << SummaryReports::title(QStringLiteral("%1 за период с ").arg(SummaryReports::productionExportName()), o.from,
                                 o.to)
        << QStringLiteral(": строк %1, файл %2").arg(query.recordCount()).arg(o.xlsx) << Qt::endl;
}

// The shift timesheet (no SQL in the table) goes through TForm15 for both PDF and workbook; every
// other kind runs its own query into pay lines and can only be a workbook.
void timesheet(TDataModule6& dm, const Options& o, QTextStream& out)
{
    // Safe to dereference because parse accepted only names in kTimesheets.
    const TimesheetKind& kind = *timesheetKind(o.kind);
    // The title printed after writing combines the kind's title from the table with the month's
    // period text.
    const QString title = QString::fromUtf8(kind.title) + QStringLiteral(", ") + TimesheetExport::periodText(o.month);
    // TForm15's own dataset is bound to the month and opened once, then used by both the print and
    // the workbook export.
    if (!kind.sql) {
        TForm15 print(dm.ADO_DB);
        TimesheetSql::bindPrintMonth(print.H_Tabel, o.month);
        print.H_Tabel.open();
        if (!o.pdf.isEmpty()) {
            print.setPeriodText(TimesheetExport::printPeriodText(o.month));
            const report::PageModel& pages = print.Prepare();
            writeFile(o.pdf, [&](const QString& path) { report::writePdf(pages, path); });
            out << title << QStringLiteral(": страниц %1, файл %2").arg(pages.pageCount()).arg(o.pdf) << Qt::endl;
            return;
        }
        WorkbookWriter cells;
        // The workbook of the shift timesheet reads the same H_Tabel rows that the print would
        // use.
        TimesheetExport::writeShiftSummary(print.H_Tabel, TimesheetExport::periodText(o.month), cells);
        writeFile(o.xlsx, [&](const QString& path) { cells.save(path); });
        out << title << QStringLiteral(": строк %1, файл %2").arg(print.H_Tabel.recordCount()).arg(o.xlsx) << Qt::endl;
        return;
    }
    // The query's SQL comes from the kind's function, is bound to the month and opened before its
    // rows are written.
    Dataset query(dm.ADO_DB, QStringLiteral("H_Tabel"));
    query.setSql(kind.sql());
    TimesheetSql::bindPayMonth(query, o.month, 4);
    query.open();
    WorkbookWriter cells;
    // `night` and `hourPay` from the table decide whether the night-mark and hour-pay columns
    // appear.
    TimesheetExport::writePayLines(query, TimesheetExport::periodText(o.month), kind.night, kind.hourPay, cells);
    writeFile(o.xlsx, [&](const QString& path) { cells.save(path); });
    out << title << QStringLiteral(": строк %1, файл %2").arg(query.recordCount()).arg(o.xlsx) << Qt::endl;
}

// The pay statements of a month (or of one worker) into one PDF, each
// worker from a new page, or into one workbook.
void statement(TDataModule6& dm, const Options& o, QTextStream& out)
{
    // A worker is asked for only when --worker gave a positive code; 0 means every worker of the
    // month.
    std::optional<qlonglong> worker;
    if (o.worker > 0)
        worker = o.worker;
    const QVector<PayStatement::Statement> statements = PayStatement::loadMonth(dm, o.month, worker);
    // Checked before the empty-month case, so a request for one worker reports the unknown code
    // and not an empty month; the first statement's inCatalog decides it.
    if (worker && (statements.isEmpty() || !statements.first().inCatalog))
        throw Failure(QStringLiteral("Работника с кодом %1 нет в справочнике рабочих.").arg(o.worker));
    // Without statements no file is written; the month title goes into the message in lower case.
    if (statements.isEmpty())
        throw Failure(QStringLiteral("За %1 начислений нет ни у одного работника: файл не записан.")
                          .arg(PayStatementPrint::monthTitle(o.month).toLower()));
    // One worker gets that worker's statement title; a whole month gets "Расчётные листы за"
    // followed by the month.
    const QString title = worker ? PayStatementPrint::title(statements.first())
                                 : QStringLiteral("Расчётные листы за ") + PayStatementPrint::monthTitle(o.month);
    if (!o.pdf.isEmpty()) {
        // One page model for all statements; the printed count has both workers and pages.
        const report::PageModel pages = PayStatementPrint::layoutAll(statements, o.month);
        writeFile(o.pdf, [&](const QString& path) { report::writePdf(pages, path); });
        out << title << QStringLiteral(": работников %1, страниц %2, файл %3").arg(statements.size()).arg(pages.pageCount()).arg(o.pdf)
            << Qt::endl;
        return;
    }
    // The workbook variant puts every statement into one set of cells, saved the same way as the
    // PDF.
    WorkbookWriter cells;
    PayStatementPrint::writeCells(statements, cells);
    writeFile(o.xlsx, [&](const QString& path) { cells.save(path); });
    out << title << QStringLiteral(": работников %1, файл %2").arg(statements.size()).arg(o.xlsx) << Qt::endl;
}

// The arguments one by one, with the option being read for the messages.
class Reader {
public:
    // Reads the arguments one by one; `m_at` is the index of the next unread one.
    explicit Reader(const QStringList& arguments) : m_args(arguments) {}
    bool atEnd() const { return m_at >= m_args.size(); }
    // No bounds check of its own: callers test atEnd() first.
    QString next() { return m_args.at(m_at++); }
    // The value of `option`: after "=" in the same argument, else the next argument.
    QString value(const QString& option, const QString& inline_, bool hasInline)
    {
        // An "=" with nothing after it, as in "--month=", is refused rather than taking the next
        // argument.
        if (hasInline) {
            if (inline_.isEmpty())
                throw BadArguments(QStringLiteral("Не указано значение параметра %1.").arg(option));
            return inline_;
        }
        // A following argument starting with "--" is not taken as a value, so "--pdf --month
        // 2026-03" reports the missing --pdf value instead of writing a file called "--month".
        if (atEnd() || m_args.at(m_at).startsWith(QLatin1String("--")))
            throw BadArguments(QStringLiteral("Не указано значение параметра %1.").arg(option));
        return next();
    }

private:
    QStringList m_args;
    int m_at = 0;
};

} // namespace

// The import option returns false so its own start handles it. Any other "--" argument that is not
// Qt's, even an unknown one, counts as a command, so parse can report it.
bool isCommand(const QString& first)
{
    if (first == QLatin1String(ImportCommand::kOption))
        return false;
    if (first == QLatin1String("-h") || first == QLatin1String("-?"))
        return true;
    return first.startsWith(QLatin1String("--")) && !isQtOption(first);
}

// Needs exactly four digits, a dash and two digits, so "2026-3" fails the pattern and "2026-13"
// fails the range. Callers take a year of 0 as the failure mark.
MonthRange parseMonth(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})-([0-9]{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return MonthRange();
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    if (year < 1 || month < 1 || month > 12)
        return MonthRange();
    return MonthRange(year, month);
}

// The pattern refuses single-digit forms such as "1.11.2026"; fromString then gives an invalid
// date for "31.02.2026".
QDate parseDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}$"));
    if (!form.match(text).hasMatch())
        return QDate();
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

// The first argument picks the command and its value. Then come options in any order, each at most
// once, then at most two positional arguments (database and server). The checks at the end tie
// options to the command.
Options parse(const QStringList& arguments)
{
    Options o;
    Reader args(arguments);
    // An empty argument list is refused here; run() then prints the message with status 2.
    if (args.atEnd())
        throw BadArguments(QStringLiteral("Не указана команда."));
    const QString first = args.next();
    // Help leaves `command` at its default, Help; nothing may follow the help option.
    if (first == kHelp || first == QLatin1String("-h") || first == QLatin1String("-?")) {
        if (!args.atEnd())
            throw BadArguments(QStringLiteral("Лишний аргумент после %1: %2").arg(first, args.next()));
        return o;
    }
    if (first == kVersion) {
        if (!args.atEnd())
            throw BadArguments(QStringLiteral("Лишний аргумент после %1: %2").arg(first, args.next()));
        o.command = Command::Version;
        return o;
    }
    QString commandValue;
    // --statement takes no value of its own, so "--statement=x" is refused.
    if (first.section(QLatin1Char('='), 0, 0) == kStatement) {
        if (first.contains(QLatin1Char('=')))
            throw BadArguments(QStringLiteral("Параметр %1 указывается без значения.").arg(kStatement));
        o.command = Command::Statement;
    } else if (first.startsWith(kCheckMonth) || first.startsWith(kReport) || first.startsWith(kTimesheet)) {
        const QString name = first.section(QLatin1Char('='), 0, 0);
        const bool hasInline = first.contains(QLatin1Char('='));
        if (name == kCheckMonth)
            o.command = Command::CheckMonth;
        else if (name == kReport)
            o.command = Command::Report;
        else if (name == kTimesheet)
            o.command = Command::Timesheet;
        else
            throw BadArguments(QStringLiteral("Неизвестный параметр: %1").arg(first));
        // The command's value comes after "=" or from the next argument, and is checked in the
        // switch below.
        commandValue = args.value(name, first.section(QLatin1Char('='), 1), hasInline);
    } else {
        throw BadArguments(QStringLiteral("Неизвестный параметр: %1").arg(first));
    }

    switch (o.command) {
    case Command::CheckMonth:
        // "2026-03" passes; anything else ends in the month error, which shows the expected form.
        o.month = parseMonth(commandValue);
        if (o.month.year == 0)
            throw BadArguments(QStringLiteral("Неверный месяц в %1: \"%2\" (нужен ГГГГ-ММ, например 2026-03).")
                                   .arg(kCheckMonth, commandValue));
        break;
    case Command::Report:
        if (!reportKind(commandValue))
            throw BadArguments(QStringLiteral("Неизвестный отчет в %1: \"%2\" (есть %3).")
                                   .arg(kReport, commandValue, names(reportNames())));
        o.kind = commandValue;
        break;
    case Command::Timesheet:
        if (!timesheetKind(commandValue))
            throw BadArguments(QStringLiteral("Неизвестный табель в %1: \"%2\" (есть %3).")
                                   .arg(kTimesheet, commandValue, names(timesheetNames())));
        o.kind = commandValue;
        break;
    case Command::Statement:
    case Command::Help:
    case Command::Version:
        break;
    }

    // The options each command takes.
    QStringList allowed;
    if (o.command == Command::Report)
        allowed = {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--type"), QStringLiteral("--pdf"),
                   QStringLiteral("--xlsx")};
    else if (o.command == Command::Timesheet)
        allowed = {QStringLiteral("--month"), QStringLiteral("--pdf"), QStringLiteral("--xlsx")};
    else if (o.command == Command::Statement)
        allowed = {QStringLiteral("--month"), QStringLiteral("--worker"), QStringLiteral("--pdf"), QStringLiteral("--xlsx")};
    QStringList seen;
    QStringList positional;
    QString type;
    while (!args.atEnd()) {
        const QString arg = args.next();
        // Arguments without "--" are the database and server; they are collected here and counted
        // after the loop.
        if (!arg.startsWith(QLatin1String("--"))) {
            positional << arg;
            continue;
        }
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        // A known option in the wrong place gets "not used with the command" (the command named
        // without its value); anything else is unknown.
        if (!allowed.contains(name)) {
            const bool known = name == kHelp || name == kVersion || name == kCheckMonth || name == kReport || name == kTimesheet
                || name == kStatement || name == QLatin1String(ImportCommand::kOption)
                || QStringList{QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--type"), QStringLiteral("--pdf"),
                               QStringLiteral("--xlsx"), QStringLiteral("--month"), QStringLiteral("--worker")}
                       .contains(name);
            if (known)
                throw BadArguments(QStringLiteral("Параметр %1 не применяется с %2.").arg(name, first.section(QLatin1Char('='), 0, 0)));
            throw BadArguments(QStringLiteral("Неизвестный параметр: %1").arg(arg));
        }
        // Options must come before the database and server; one after a positional argument is
        // refused.
        if (!positional.isEmpty())
            throw BadArguments(QStringLiteral("Параметр %1 стоит после базы и сервера: они указываются последними.").arg(name));
        // Repeating an option is refused, so a later value never silently replaces an earlier one.
        if (seen.contains(name))
            throw BadArguments(QStringLiteral("Параметр %1 указан дважды.").arg(name));
        seen << name;
        const QString value = args.value(name, arg.section(QLatin1Char('='), 1), arg.contains(QLatin1Char('=')));
        if (name == QLatin1String("--from") || name == QLatin1String("--to")) {
            const QDate date = parseDate(value);
            if (!date.isValid())
                throw BadArguments(QStringLiteral("Неверная дата в %1: \"%2\" (нужна ДД.ММ.ГГГГ, например 01.11.2026).")
                                       .arg(name, value));
            (name == QLatin1String("--from") ? o.from : o.to) = date;
        } else if (name == QLatin1String("--month")) {
            o.month = parseMonth(value);
            if (o.month.year == 0)
                throw BadArguments(
                    QStringLiteral("Неверный месяц в %1: \"%2\" (нужен ГГГГ-ММ, например 2026-03).").arg(name, value));
        } else if (name == QLatin1String("--type")) {
            type = value;
            // Only the exact strings "0", "1" and "2" pass, so "01" or " 1" are refused before
            // toInt.
            if (value != QLatin1String("0") && value != QLatin1String("1") && value != QLatin1String("2"))
                throw BadArguments(QStringLiteral("Неверный вид продукции в --type: \"%1\" (есть 0 — все, 1 — готовая "
                                                  "продукция, 2 — заготовки).")
                                       .arg(value));
            o.productType = value.toInt();
        } else if (name == QLatin1String("--worker")) {
            // At most nine digits keeps toLongLong far from overflow; "-5" fails the pattern, and
            // "0" or "000" parse to 0, so both end in the error below.
            static const QRegularExpression code(QStringLiteral("^[0-9]{1,9}$"));
            o.worker = code.match(value).hasMatch() ? value.toLongLong() : 0;
            if (o.worker <= 0)
                throw BadArguments(QStringLiteral("Неверный код работника в --worker: \"%1\" (нужен код из справочника рабочих, "
                                                  "например 12).")
                                       .arg(value));
        } else if (name == QLatin1String("--pdf")) {
            o.pdf = value;
        } else {
            // Only --xlsx reaches here, since every other allowed name has its own branch above.
            o.xlsx = value;
        }
    }
    // A third positional argument is named in the error; value() below gives an empty string for a
    // missing one.
    if (positional.size() > 2)
        throw BadArguments(QStringLiteral("Лишний аргумент: %1 (после параметров указываются только база и сервер).")
                               .arg(positional.at(2)));
    o.database = positional.value(0);
    o.server = positional.value(1);

    // The month check needs no file and already has its month from its own value.
    if (o.command == Command::CheckMonth)
        return o;
    if (o.command == Command::Report) {
        if (!o.from.isValid())
            throw BadArguments(QStringLiteral("Не указано начало периода: --from ДД.ММ.ГГГГ."));
        if (!o.to.isValid())
            throw BadArguments(QStringLiteral("Не указан конец периода: --to ДД.ММ.ГГГГ (сам день не входит в период)."));
        // --to is excluded, so equal dates give an empty period: --from 01.11.2026 --to 01.11.2026
        // is refused.
        if (o.from >= o.to)
            throw BadArguments(QStringLiteral("Период пуст: --from %1 должна быть раньше --to %2.")
                                   .arg(o.from.toString(QStringLiteral("dd.MM.yyyy")), o.to.toString(QStringLiteral("dd.MM.yyyy"))));
    } else if (o.month.year == 0) {
        throw BadArguments(QStringLiteral("Не указан месяц: --month ГГГГ-ММ."));
    }
    // Exactly one output file: both empty gives the missing-file message, both set gives the
    // two-files one.
    if (o.pdf.isEmpty() == o.xlsx.isEmpty())
        throw BadArguments(o.pdf.isEmpty() ? QStringLiteral("Не указан файл: --pdf ФАЙЛ или --xlsx ФАЙЛ.")
                                           : QStringLiteral("Указаны и --pdf, и --xlsx: нужен один файл."));
    // --xlsx only for reports whose table entry has `workbook`, i.e. the two product reports.
    if (o.command == Command::Report && !o.xlsx.isEmpty() && !reportKind(o.kind)->workbook)
        throw BadArguments(QStringLiteral("Для отчета %1 есть только --pdf; таблица --xlsx есть у отчетов по продукции.")
                               .arg(o.kind));
    // --pdf only for the timesheet without SQL, the shift one, which has a print form.
    if (o.command == Command::Timesheet && !o.pdf.isEmpty() && timesheetKind(o.kind)->sql)
        throw BadArguments(QStringLiteral("У табеля %1 («%2») нет печатной формы: есть только --xlsx.")
                               .arg(o.kind, QString::fromUtf8(timesheetKind(o.kind)->title)));
    return o;
}

// The help text in Russian, printed by run() for --help, -h and -?.
QString helpText()
{
    return QStringLiteral(
        "Сдельный учет: работа за месяц из командной строки.\n"
        "\n"
        "  piecework [база [сервер]]\n"
        "      программа с окнами; без базы и сервера — база vestra_erp на этом компьютере.\n"
        "\n"
        "  piecework --check-month ГГГГ-ММ [база сервер]\n"
        "      проверка месяца: каждое замечание строкой (дата, где, работник, замечание,\n"
        "      через табуляцию), затем итог, как в окне «Проверка месяца».\n"
        "      Код выхода: 0 — замечаний нет, 3 — есть замечания, 1 — ошибка.\n"
        "\n"
        "  piecework --report workers|workers-detailed|products|products-detailed\n"
        "            --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ [--type 0|1|2] (--pdf ФАЙЛ | --xlsx ФАЙЛ) [база сервер]\n"
        "      сводные отчеты окна «Отчеты» за период с --from (включительно) до --to (не включая):\n"
        "        workers — отчет по рабочим, workers-detailed — детальный отчет по рабочим,\n"
        "        products — отчет по продукции, products-detailed — детальный отчет по продукции;\n"
        "      --type — вид продукции: 0 — все (по умолчанию), 1 — готовая продукция, 2 — заготовки;\n"
        "      --pdf — страницы отчета в файл PDF;\n"
        "      --xlsx — таблица продукции по группам и операциям (кнопка «Excel»), для products\n"
        "        и products-detailed.\n"
        "\n"
        "  piecework --timesheet shift|piecework|maintenance|average|all --month ГГГГ-ММ\n"
        "            (--pdf ФАЙЛ | --xlsx ФАЙЛ) [база сервер]\n"
        "      табели за месяц:\n"
        "        shift — табель по сменам: --pdf — его печать, --xlsx — его выгрузка в Excel;\n"
        "        piecework — «Табель сделка», maintenance — «Табель хоз. работ»,\n"
        "        average — «Табель ср. сдельная», all — «Общий табель»: только --xlsx.\n"
        "\n"
        "  piecework --statement --month ГГГГ-ММ [--worker КОД] (--pdf ФАЙЛ | --xlsx ФАЙЛ) [база сервер]\n"
        "      расчётные листы за месяц: всех работников с начислениями (каждый с новой страницы)\n"
        "      или одного, с кодом --worker из справочника рабочих; --pdf — для раздачи, --xlsx — таблицей.\n"
        "\n"
        "  piecework --import-legacy [база сервер]\n"
        "      импорт из старой базы табеля (источники данных ODBC Tabel и Tabel_PgSQL).\n"
        "\n"
        "  piecework --version\n"
        "      версия программы.\n"
        "\n"
        "  piecework --help\n"
        "      эта справка.\n"
        "\n"
        "База и сервер указываются последними, как при запуске программы. Значение параметра можно\n"
        "писать и через «=» (--month=2026-03). Проверка, отчеты, табели и расчётные листы ничего не изменяют\n"
        "в базе; файл записывается целиком или не записывается (прежний файл с тем же именем заменяется).\n"
        "Неверный параметр, дата или месяц: сообщение о нем и код выхода 2.\n");
}

// PW_VERSION must be a string literal defined at build time, since it is joined to the literal
// before it.
QString versionText()
{
    return QStringLiteral("piecework " PW_VERSION);
}

// Help and version return before any database work. The other commands open a read-only session
// and map each outcome to an exit status.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    Options o;
    try {
        o = parse(arguments);
    } catch (const BadArguments& e) {
        // Every argument error also points to --help and ends with kBadArguments (2).
        err << e.text() << Qt::endl << QStringLiteral("Справка: piecework --help") << Qt::endl;
        return kBadArguments;
    }
    if (o.command == Command::Help) {
        out << helpText() << Qt::flush;
        return kDone;
    }
    if (o.command == Command::Version) {
        out << versionText() << Qt::endl;
        return kDone;
    }

    // Built before the data module so it outlives it; the module's own error messages go to `err`.
    StreamErrorSink sink(err);
    try {
        TDataModule6 dm(sink);
        try {
            // The database and server come from the positional arguments, empty when not given.
            dm.openConnection(connectionTextForArguments(o.database, o.server));
        } catch (const DbError& e) {
            // Connection failures become a Failure whose message starts with a fixed Russian
            // prefix, followed by the database's own text.
            throw Failure(QStringLiteral("Подключение к БД отсутсвует!!! ") + e.text());
        }
        // Whatever runs below, the session writes nothing.
        ::Command(dm.ADO_DB, QStringLiteral("set session characteristics as transaction read only")).execute();
        int status = kDone;
        switch (o.command) {
        case Command::CheckMonth: checkMonth(dm, o, out, status); break;
        case Command::Report: report(dm, o, out); break;
        case Command::Timesheet: timesheet(dm, o, out); break;
        case Command::Statement: statement(dm, o, out); break;
        case Command::Help:
        case Command::Version: break;
        }
        // kDone for every command except a month check with findings, which sets kFindings.
        return status;
    } catch (const Failure& e) {
        err << e.text() << Qt::endl;
    } catch (const DbError& e) {
        err << e.text() << Qt::endl;
    } catch (const std::exception& e) {
        err << QString::fromUtf8(e.what()) << Qt::endl;
    }
    return kFailed;
}

// The user's arguments go only to run(); Qt sees just the program name and "-platform offscreen",
// so database and option arguments never reach Qt's own parser.
int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The reports are laid out and painted without a display: the platform
    // that needs none, whatever the environment names (or does not).
    static char platformOption[] = "-platform";
    // Static because QGuiApplication keeps using the argv strings it is given for its whole life.
    static char platform[] = "offscreen";
    char* qtArgv[] = {argv[0], platformOption, platform, nullptr};
    int qtArgc = 3;
    // The drivers' and the platform's warnings (no runtime folder, no
    // window manager) say nothing the failure message does not.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        // Only critical and fatal messages reach stderr; debug, info and warning output is
        // dropped.
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
    QGuiApplication app(qtArgc, qtArgv);
    // The locale is applied once the application object exists, before any command runs.
    ProcessLocale::apply();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return run(arguments, out, err);
}

} // namespace CommandLine
