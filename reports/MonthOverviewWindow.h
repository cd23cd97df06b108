#pragma once
#include "widgets/AppContext.h"
#include "ledger/MonthOverview.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <optional>

class ExcelExporter;
class MonthRecordsWindow;
class QCheckBox;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class TDataModule6;

// "Обзор месяца": a month in charts (output per day, pay per worker,
// rejects by product and operation kind) and a month against the previous
// one and the same month a year ago. Every bar and row leads to what is
// behind it: a day to the journal, a worker to his pay, a product or an
// operation kind to its records of the month.
class MonthOverviewWindow : public QDialog {
    Q_OBJECT
public:
    MonthOverviewWindow(const AppContext& context, TDataModule6& dm, QWidget* parent = nullptr);
    ~MonthOverviewWindow() override;

    enum Tab { OutputTab = 0, PayTab = 1, RejectsTab = 2, CompareTab = 3 };

    // Selects the month of `date` and shows the open tab's figures.
    void prepare(const QDate& date);
    MonthRange selectedMonth() const;
    // Reads the tab's figures for the selected month and draws them.
    void loadTab(int tab);

    // Where the journal is to go once the window has closed: a day (record
    // 0) or a record of a product or an operation kind.
    struct JournalPlace {
        QDate date;
        int shift = 1;
        qlonglong record = 0;
    };
    std::optional<JournalPlace> pendingJournal;
    // Shows a worker's pay of a month (set by the window owner).
    std::function<void(const MonthRange&, qlonglong worker)> openWorker;
    // The file a chart is saved to; `filter` is "PNG (*.png)" or "PDF (*.pdf)".
    // Empty: not saved.
    std::function<QString(QWidget*, const QString& filter)> askFileName;
    // Each export makes an exporter of its own; tests set its folder and opener here.
    std::function<void(ExcelExporter&)> prepareExporter;
    // Today as the year list reads it (tests set another day).
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    const MonthOverview::Output& outputFigures() const { return m_output; }
    const QVector<MonthOverview::Line>& payLines() const { return m_pay; }
    const MonthOverview::Rejects& rejectFigures() const { return m_rejects; }
    const MonthOverview::Comparison& comparison() const { return m_comparison; }
    const QString& lastExportFile() const { return m_lastFile; }

    // Saves a chart as PNG or PDF, by the file's suffix; false when it could not.
    static bool saveChart(QChartView* view, const QString& path);

    QComboBox* ComboBox1;       // month
    QComboBox* ComboBox2;       // year
    QSpinBox* SpinThreshold;    // "Порог, %"
    QTabWidget* Tabs;
    // "Выработка"
    QComboBox* ComboOutput;     // "Штук" or "Заработок"
    QChartView* ChartOutput;
    QLabel* LabelOutput;        // the month's totals
    // "Заработок"
    QChartView* ChartPay;
    QChartView* ChartPerHour;
    QCheckBox* CheckAll;        // "показать всех"
    // "Брак"
    QChartView* ChartRejectProducts;
    QChartView* ChartRejectKinds;
    QTableWidget* GridRejectWorkers;
    // "Сравнение"
    QComboBox* ComboCompare;    // "Работники" or "Изделия"
    QTableWidget* GridCompare;
    QPushButton* ButtonExcel;
    QPushButton* Button1;       // Выход
    MonthRecordsWindow* Records;

    // What a bar or a row leads to.
    void openDay(int day);
    void showWorker(qlonglong worker);
    void openRecords(MonthOverview::RecordsOf of, qlonglong id, const QString& name);
    void GridCompareDblClick(int row);
    void GridRejectWorkersDblClick(int row);
    void ButtonExcelClick();
    // Asks where and saves the chart.
    void saveChartAs(QChartView* view, const QString& filter);

    // The workers (or products) the comparison grid shows, in its row order.
    const QVector<MonthOverview::Line>& compareLines() const;
    // How many workers the pay charts hold at most without "показать всех".
    static constexpr int kTop = 20;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void monthChanged();
    void drawOutput();
    void drawPay();
    void drawRejects();
    void drawComparison();

    AppContext m_ctx;
    TDataModule6& m_dm;
    bool m_loaded[4] = {false, false, false, false};
    MonthOverview::Output m_output;
    QVector<MonthOverview::Line> m_pay;
    MonthOverview::Rejects m_rejects;
    MonthOverview::Comparison m_comparison;
    QVector<qlonglong> m_payOrder, m_perHourOrder;   // worker ids of the bars, top first
    QString m_lastFile;
};
