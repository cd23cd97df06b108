/*
 * Runs a dialog for typing a whole shift of piecework records into a grid: worker, product,
 * operation, colour, hours, quantity and rejects are typed, and price, amount and remark are
 * worked out. prepare() must run first: it sets the day, loads the catalog that every lookup
 * searches, and leaves one empty row. GridDelegate creates each cell editor and hands it to
 * editorOpened, which tags it. eventFilter then sends Enter and the lookup keys through lookupKey,
 * moveNext and brigadeEnter, all sharing the state in m_lookup and m_lookupActive. Rows can also
 * come from copying an earlier shift or from splitting a brigade's output. save() checks the rows,
 * asks once about unusual figures, writes them all, and then closes the dialog.
 */
#include "journal/ShiftEntryWindow.h"
#include "widgets/DialogService.h"
#include "widgets/DigitKeys.h"
#include "widgets/WindowUtil.h"
#include "db/TDataModule6.h"
#include "ledger/BrigadeSplit.h"
#include "ledger/PriceRule.h"
#include "ledger/RecordEntry.h"
#include "ledger/ShiftCopy.h"

#include <QCalendarWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Where a row keeps what was picked: the id in the cell's user role; the
// operation cell also keeps the editor's text of it and its price.
constexpr int kIdRole = Qt::UserRole;
// The operation cell's full text is what RecordEntry::isPainting reads. appendRow splits it at ";
// " into the product name and the shown operation name.
constexpr int kFullTextRole = Qt::UserRole + 1;
// Whether the operation has a price: without one, refreshRow shows "нет цены" instead of a price.
constexpr int kPricedRole = Qt::UserRole + 2;
// The operation's list price, carried into ShiftBatch::Row for pricing and saving.
constexpr int kListPriceRole = Qt::UserRole + 3;

// Error marks rows refused by the check or by the save, warning marks rows with unusual figures,
// and the read-only colour greys Price, Amount and Remark, and Colour when the operation is not
// painting.
const QColor kErrorColour(255, 205, 205);
const QColor kWarningColour(255, 240, 170);
const QColor kReadOnlyColour(236, 236, 236);

// A row to be typed: no rejects unless some are typed, as in the editor.
ShiftBatch::Row newRow()
{
    // rowEmpty counts rejects of "0" as empty, so this preset row is skipped by rows() until
    // something else is typed in it.
    ShiftBatch::Row row;
    row.rejects = QStringLiteral("0");
    return row;
}

// Shift 4 gets its own word; shifts 1 to 3 are shown by number.
QString shiftText(int shift)
{
    return shift == 4 ? QStringLiteral("переработка") : QStringLiteral("смена №%1").arg(shift);
}

} // namespace

// Opens a plain line editor in a cell and tells the window, which handles
// Enter and the lookups; the lookup cells are written by the window itself.
class GridDelegate : public QStyledItemDelegate {
public:
    // Reports every new editor to the window through `opened`. Lookup columns never take text from
    // their editor, and digit columns accept digits only.
    GridDelegate(QObject* parent, std::function<void(QLineEdit*, int, int)> opened, QList<int> lookupColumns,
                 QList<int> digitColumns)
        : QStyledItemDelegate(parent), m_opened(std::move(opened)), m_lookup(std::move(lookupColumns)),
          m_digits(std::move(digitColumns))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // Digit columns get DigitKeyFilter and at most 12 characters; the window passes Colour,
        // Hours, Quantity and Rejects here.
        if (m_digits.contains(index.column())) {
            new DigitKeyFilter(editor);
            editor->setMaxLength(12);
        }
        // The callback sees the editor before the view shows it, so the window can tag it with its
        // row and column and attach its lookup.
        m_opened(editor, index.row(), index.column());
        return editor;
    }
    // In a lookup column the typed text is not committed. The cell changes only when setEntry or
    // the brigade lookup writes a choice, so abandoned typing leaves the cell's previous value.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (!m_lookup.contains(index.column()))
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    std::function<void(QLineEdit*, int, int)> m_opened;
    QList<int> m_lookup;
    QList<int> m_digits;
};

// m_insert is a command on the data module's connection, and ShiftBatch::save uses it to write the
// rows.
ShiftEntryWindow::ShiftEntryWindow(const AppContext& context, TDataModule6& dm, QWidget* parent)
    : QDialog(parent), m_ctx(context), m_dm(dm), m_insert(dm.ADO_DB)
{
    setObjectName(QStringLiteral("ShiftEntryWindow"));
    setWindowTitle(QStringLiteral("Ввод смены"));
    buildControls();
    resize(1100, 640);
}

void ShiftEntryWindow::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    Caption = new QLabel(this);
    Caption->setObjectName(QStringLiteral("Caption"));
    WindowUtil::setBold(Caption, true);
    layout->addWidget(Caption);

    // Copying an earlier shift.
    auto* copyRow = new QHBoxLayout;
    auto* copyLabel = new QLabel(QStringLiteral("Из смены дня"), this);
    CopyDate = new QDateEdit(this);
    CopyDate->setObjectName(QStringLiteral("CopyDate"));
    CopyDate->setCalendarPopup(true);
    CopyDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The calendar weeks start on Monday.
    CopyDate->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    WindowUtil::setBuddy(copyLabel, CopyDate);
    CopyShift = new QComboBox(this);
    CopyShift->setObjectName(QStringLiteral("CopyShift"));
    CopyShift->setAccessibleName(QStringLiteral("Смена, из которой копировать"));
    // Each item's data is the shift number 1 to 4, which copyShift reads through currentData.
    for (int shift = 1; shift <= 4; ++shift)
        CopyShift->addItem(shift == 4 ? QStringLiteral("Переработка") : QStringLiteral("Смена №%1").arg(shift), shift);
    CopyNumbers = new QCheckBox(QStringLiteral("с часами, количеством и браком"), this);
    CopyNumbers->setObjectName(QStringLiteral("CopyNumbers"));
    ButtonCopy = new QPushButton(QStringLiteral("Копировать смену"), this);
    ButtonCopy->setObjectName(QStringLiteral("ButtonCopy"));
    ButtonBrigade = new QPushButton(QStringLiteral("Бригада…"), this);
    ButtonBrigade->setObjectName(QStringLiteral("ButtonBrigade"));
    // Checkable so that its toggled signal shows and hides the Brigade group.
    ButtonBrigade->setCheckable(true);
    for (QWidget* w : std::initializer_list<QWidget*>{copyLabel, CopyDate, CopyShift, CopyNumbers, ButtonCopy})
        copyRow->addWidget(w);
    copyRow->addStretch(1);
    copyRow->addWidget(ButtonBrigade);
    layout->addLayout(copyRow);

    // The columns follow the order of the header labels below. The widths array is indexed up to
    // ColumnCount, so it needs an entry for every column.
    Grid = new QTableWidget(0, ColumnCount, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(QStringLiteral("Записи смены"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Работник"), QStringLiteral("Изделие"), QStringLiteral("Операция"),
                                     QStringLiteral("Цвет"), QStringLiteral("Часы"), QStringLiteral("Кол-во"),
                                     QStringLiteral("Брак"), QStringLiteral("Цена"), QStringLiteral("Сумма"),
                                     QStringLiteral("Замечание")});
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any key starts editing, so typing over a cell opens its editor at once.
    Grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                          | QAbstractItemView::EditKeyPressed);
    Grid->verticalHeader()->setDefaultSectionSize(22);
    const int widths[] = {170, 140, 210, 50, 50, 70, 50, 70, 80, 150};
    for (int c = 0; c < ColumnCount; ++c)
        Grid->setColumnWidth(c, widths[c]);
    Grid->horizontalHeader()->setStretchLastSection(true);
    // Worker, Product and Operation are the lookup columns, and Colour, Hours, Quantity and
    // Rejects are the digit columns.
    m_delegate = new GridDelegate(
        this, [this](QLineEdit* editor, int row, int column) { editorOpened(editor, row, column); },
        {Worker, Product, Operation}, {Colour, Hours, Quantity, Rejects});
    Grid->setItemDelegate(m_delegate);
    // The grid's own key presses come here, so Enter on a cell that is not being edited also moves
    // on.
    Grid->installEventFilter(this);
    layout->addWidget(Grid, 1);

    buildBrigade(layout);

    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setWordWrap(true);
    layout->addWidget(Status);

    auto* bottom = new QHBoxLayout;
    ButtonDeleteRow = WindowUtil::addButton(this, bottom, "ButtonDeleteRow", QStringLiteral("Удалить строку"));
    bottom->addStretch(1);
    ButtonSave = WindowUtil::addButton(this, bottom, "ButtonSave", QStringLiteral("Записать"));
    ButtonClose = WindowUtil::addButton(this, bottom, "ButtonClose", QStringLiteral("Закрыть"));
    layout->addLayout(bottom);
    // Without this a dialog button would be autoDefault and take every Enter pressed in a field,
    // which would click it instead of moving on.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    ButtonSave->setToolTip(QStringLiteral("Ctrl+S"));
    ButtonDeleteRow->setToolTip(QStringLiteral("Ctrl+Delete"));

    // The list of what a lookup finds floats under the field being typed.
    Choices = new QListWidget(this);
    // The list is a plain child of the dialog, not a popup: refreshChoices places it under the
    // typed field with setGeometry.
    Choices->setObjectName(QStringLiteral("Choices"));
    // It never takes focus, so the field keeps the keyboard, and clicking the list does not cause
    // the FocusOut that would hide it.
    Choices->setFocusPolicy(Qt::NoFocus);
    Choices->setFrameShape(QFrame::Box);
    Choices->hide();
    // A click has already made the item current. Sending Return to the lookup field then takes the
    // same path as the keyboard, through lookupKey and pickedEntry.
    connect(Choices, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
        if (!m_lookupActive)
            return;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(m_lookup.edit, &enter);
    });

    connect(ButtonSave, &QPushButton::clicked, this, [this] { save(); });
    connect(ButtonClose, &QPushButton::clicked, this, &ShiftEntryWindow::reject);
    connect(ButtonDeleteRow, &QPushButton::clicked, this, [this] { deleteRow(); });
    connect(ButtonCopy, &QPushButton::clicked, this, [this] { copyShift(); });
    connect(ButtonBrigade, &QPushButton::toggled, this, [this](bool on) {
        Brigade->setVisible(on);
        if (on)
            BrigadeProduct->setFocus();
    });
    // Ctrl+S saves and Ctrl+Delete deletes the current row wherever the focus is in the dialog,
    // matching the buttons' tooltips.
    auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(saveKey, &QShortcut::activated, this, [this] { save(); });
    auto* deleteKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), this);
    connect(deleteKey, &QShortcut::activated, this, [this] { deleteRow(); });
}

void ShiftEntryWindow::buildBrigade(QVBoxLayout* layout)
{
    Brigade = new QGroupBox(QStringLiteral("Выработка бригады"), this);
    Brigade->setObjectName(QStringLiteral("Brigade"));
    auto* box = new QVBoxLayout(Brigade);
    auto* top = new QHBoxLayout;
    // Each field gets a label made its buddy. Fields wider than 100 pixels (product and operation)
    // stretch with the row.
    auto field = [this, top](const char* name, const QString& label, int width) {
        auto* l = new QLabel(label, Brigade);
        auto* e = new QLineEdit(Brigade);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(width);
        WindowUtil::setBuddy(l, e);
        top->addWidget(l);
        top->addWidget(e, width > 100 ? 1 : 0);
        return e;
    };
    BrigadeProduct = field("BrigadeProduct", QStringLiteral("Изделие"), 140);
    BrigadeOperation = field("BrigadeOperation", QStringLiteral("Операция"), 200);
    BrigadeQuantity = field("BrigadeQuantity", QStringLiteral("Кол-во"), 60);
    BrigadeRejects = field("BrigadeRejects", QStringLiteral("Брак"), 50);
    // Quantity and rejects take digits only, as in the grid's digit columns.
    for (QLineEdit* digits : {BrigadeQuantity, BrigadeRejects}) {
        new DigitKeyFilter(digits);
        digits->setMaxLength(12);
    }
    BrigadeRejects->setText(QStringLiteral("0"));
    for (QLineEdit* e : {BrigadeProduct, BrigadeOperation, BrigadeQuantity, BrigadeRejects})
        e->installEventFilter(this);
    // Typing drops the chosen product until one is picked again. The choice also clears the
    // operation unless that operation belongs to the new product.
    connect(BrigadeProduct, &QLineEdit::textEdited, this, [this] {
        m_brigadeProduct = 0;
        startLookup({BrigadeProduct, Kind::Product, 0, [this](const ShiftLookup::Entry* e) {
                         m_brigadeProduct = e ? e->id : 0;
                         BrigadeProduct->setText(e ? e->name : QString());
                         if (m_brigadeOperation) {
                             const int i = ShiftLookup::indexOf(m_catalog.operations, m_brigadeOperation);
                             // An operation missing from the catalog is cleared too, as is one
                             // that belongs to another product.
                             if (i < 0 || m_catalog.operations.at(i).productId != m_brigadeProduct) {
                                 m_brigadeOperation = 0;
                                 BrigadeOperation->clear();
                             }
                         }
                     }});
    });
    // The operation lookup is limited to the chosen product, or to none when m_brigadeProduct is
    // 0. Picking an operation also sets its product.
    connect(BrigadeOperation, &QLineEdit::textEdited, this, [this] {
        m_brigadeOperation = 0;
        startLookup({BrigadeOperation, Kind::Operation, m_brigadeProduct, [this](const ShiftLookup::Entry* e) {
                         m_brigadeOperation = e ? e->id : 0;
                         BrigadeOperation->setText(e ? e->name : QString());
                         if (e) {
                             m_brigadeProduct = e->productId;
                             BrigadeProduct->setText(e->productName);
                         }
                     }});
    });
    box->addLayout(top);

    auto* modes = new QHBoxLayout;
    SplitEqual = new QRadioButton(QStringLiteral("Поровну"), Brigade);
    SplitEqual->setObjectName(QStringLiteral("SplitEqual"));
    SplitHours = new QRadioButton(QStringLiteral("По часам"), Brigade);
    SplitHours->setObjectName(QStringLiteral("SplitHours"));
    SplitCoefficients = new QRadioButton(QStringLiteral("По КТУ"), Brigade);
    SplitCoefficients->setObjectName(QStringLiteral("SplitCoefficients"));
    SplitEqual->setChecked(true);
    for (QRadioButton* r : {SplitEqual, SplitHours, SplitCoefficients})
        modes->addWidget(r);
    modes->addStretch(1);
    ButtonSplit = new QPushButton(QStringLiteral("Разделить"), Brigade);
    ButtonSplit->setObjectName(QStringLiteral("ButtonSplit"));
    modes->addWidget(ButtonSplit);
    box->addLayout(modes);

    BrigadeGrid = new QTableWidget(0, 3, Brigade);
    BrigadeGrid->setObjectName(QStringLiteral("BrigadeGrid"));
    BrigadeGrid->setAccessibleName(QStringLiteral("Работники бригады"));
    BrigadeGrid->setHorizontalHeaderLabels({QStringLiteral("Работник"), QStringLiteral("Часы"), QStringLiteral("КТУ")});
    BrigadeGrid->setColumnWidth(0, 220);
    BrigadeGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                 | QAbstractItemView::EditKeyPressed);
    BrigadeGrid->setMinimumHeight(110);
    BrigadeGrid->setMaximumHeight(150);
    // The worker column (0) is a lookup and the hours column (1) takes digits. The coefficient
    // column (2) is free text, so values like "0,8" can be typed. Every editor is tagged for
    // eventFilter.
    m_brigadeDelegate = new GridDelegate(
        this,
        [this](QLineEdit* editor, int row, int column) {
            editor->installEventFilter(this);
            editor->setProperty("brigadeRow", row);
            editor->setProperty("brigadeColumn", column);
            if (column != 0)
                return;
            // Each worker editor gets its own lookup; the choice writes the worker's name and id
            // into the cell and puts the name back in the editor.
            connect(editor, &QLineEdit::textEdited, this, [this, editor, row] {
                startLookup({editor, Kind::Worker, 0, [this, editor, row](const ShiftLookup::Entry* e) {
                                 QTableWidgetItem* item = BrigadeGrid->item(row, 0);
                                 // A cell in a freshly inserted row has no item until something is
                                 // written to it.
                                 if (!item)
                                     BrigadeGrid->setItem(row, 0, item = new QTableWidgetItem);
                                 item->setText(e ? e->name : QString());
                                 item->setData(kIdRole, e ? e->id : 0);
                                 editor->setText(item->text());
                             }});
            });
        },
        {0}, {1});
    BrigadeGrid->setItemDelegate(m_brigadeDelegate);
    BrigadeGrid->installEventFilter(this);
    box->addWidget(BrigadeGrid);
    BrigadeRule = new QLabel(BrigadeSplit::remainderRuleText(), Brigade);
    BrigadeRule->setObjectName(QStringLiteral("BrigadeRule"));
    BrigadeRule->setWordWrap(true);
    box->addWidget(BrigadeRule);
    connect(ButtonSplit, &QPushButton::clicked, this, [this] { splitBrigade(); });
    // Stays hidden until ButtonBrigade is toggled on.
    Brigade->hide();
    layout->addWidget(Brigade);
}

// Resets the window for one day and shift. It reloads the catalog on every call and starts a fresh
// history for that day, which save() fills in before its warnings.
void ShiftEntryWindow::prepare(const ShiftBatch::Day& day)
{
    m_day = day;
    hideChoices();
    Grid->setRowCount(0);
    BrigadeGrid->setRowCount(0);
    // The brigade grid always starts with one empty row for its first worker.
    BrigadeGrid->setRowCount(1);
    Status->clear();
    Caption->setText(QStringLiteral("%1, %2%3")
                         .arg(day.date.toString(QStringLiteral("dd.MM.yyyy")), shiftText(day.shift),
                              day.dayOff ? QStringLiteral(", выходной") : QString()));
    setWindowTitle(QStringLiteral("Ввод смены: ") + Caption->text());
    m_catalog = ShiftLookup::load(m_dm);
    m_history = SlipCheck::History{};
    m_history.day = day.date;
    // The copy date defaults to the last day before this one that ShiftCopy finds for the shift;
    // if it finds none, the day before.
    const std::optional<QDate> last = ShiftCopy::lastDayBefore(m_dm, day.date, day.shift);
    CopyDate->setDate(last.value_or(day.date.addDays(-1)));
    // The combo's index is the shift minus 1, kept within the four items.
    CopyShift->setCurrentIndex(qBound(0, day.shift - 1, 3));
    appendRow(newRow());
    Grid->setCurrentCell(0, Worker);
    Grid->setFocus();
}

// Operation falls out of the switch to the operations list.
const QVector<ShiftLookup::Entry>& ShiftEntryWindow::listOf(Kind kind) const
{
    switch (kind) {
    case Kind::Worker:
        return m_catalog.workers;
    case Kind::Product:
        return m_catalog.products;
    case Kind::Operation:
        break;
    }
    return m_catalog.operations;
}

// Stores a copy of the lookup, including the callback that receives the choice, and shows what the
// current text finds.
void ShiftEntryWindow::startLookup(const Lookup& lookup)
{
    m_lookup = lookup;
    m_lookupActive = true;
    refreshChoices();
}

void ShiftEntryWindow::refreshChoices()
{
    const QVector<ShiftLookup::Entry>& list = listOf(m_lookup.kind);
    // Only operation lookups are limited to a product, and 0 there means all products.
    const int product = m_lookup.kind == Kind::Operation ? m_lookup.product : 0;
    const QVector<int> found = ShiftLookup::find(list, m_lookup.edit->text(), kChoices, [product](const ShiftLookup::Entry& e) {
        return product == 0 || e.productId == product;
    });
    Choices->clear();
    for (int i : found) {
        const ShiftLookup::Entry& e = list.at(i);
        // With no product chosen, operations show their full text so the product is visible.
        // Otherwise they show only the name, and every entry is followed by its code in brackets.
        const QString shown = m_lookup.kind == Kind::Operation && product == 0 ? e.fullText : e.name;
        auto* item = new QListWidgetItem(shown + QStringLiteral("   [") + e.code + QStringLiteral("]"), Choices);
        // The item keeps the entry's index in the list, not its id, and pickedEntry reads it back
        // as an index.
        item->setData(kIdRole, i);
    }
    if (found.isEmpty()) {
        Choices->hide();
        return;
    }
    Choices->setCurrentRow(0);
    const QPoint below = m_lookup.edit->mapTo(this, QPoint(0, m_lookup.edit->height()));
    // At most 8 rows are tall enough to show; for example, 12 matches give a list 8 rows high that
    // scrolls. The list is at least 320 pixels wide.
    const int rows = std::min<int>(found.size(), 8);
    Choices->setGeometry(below.x(), below.y(), std::max(m_lookup.edit->width(), 320),
                         rows * Choices->sizeHintForRow(0) + 2 * Choices->frameWidth());
    Choices->show();
    Choices->raise();
}

// The highlighted item wins while the list is shown. Otherwise, for example after Escape closed
// it, the first match of the text is taken.
const ShiftLookup::Entry* ShiftEntryWindow::pickedEntry() const
{
    const QVector<ShiftLookup::Entry>& list = listOf(m_lookup.kind);
    if (Choices->isVisible() && Choices->currentItem())
        return &list.at(Choices->currentItem()->data(kIdRole).toInt());
    const int product = m_lookup.kind == Kind::Operation ? m_lookup.product : 0;
    const QVector<int> found = ShiftLookup::find(list, m_lookup.edit->text(), 1, [product](const ShiftLookup::Entry& e) {
        return product == 0 || e.productId == product;
    });
    return found.isEmpty() ? nullptr : &list.at(found.first());
}

void ShiftEntryWindow::hideChoices()
{
    m_lookupActive = false;
    Choices->hide();
}

// Up and Down move in the list of what was found; Enter takes the
// highlighted entry (at first the first one); Escape closes the list.
bool ShiftEntryWindow::lookupKey(QKeyEvent* key)
{
    // Returns true when the key was used here and must go no further.
    if (!m_lookupActive)
        return false;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (Choices->isVisible() && Choices->count() > 0) {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            Choices->setCurrentRow(qBound(0, Choices->currentRow() + step, Choices->count() - 1));
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter on an empty field chooses nothing, so the callback clears the cell.
        const ShiftLookup::Entry* entry = m_lookup.edit->text().trimmed().isEmpty() ? nullptr : pickedEntry();
        const Lookup lookup = m_lookup;
        if (!entry && !lookup.edit->text().trimmed().isEmpty()) {
            // Nothing found: the field stays to be typed again.
            Status->setText(QStringLiteral("Не найдено: «%1».").arg(lookup.edit->text().trimmed()));
            return true;
        }
        hideChoices();
        lookup.chosen(entry);
        // After a choice or a clearing, Enter goes on to eventFilter, which moves to the next
        // field.
        return false;   // the field's own Enter follows (moving on)
    }
    case Qt::Key_Escape:
        if (Choices->isVisible()) {
            hideChoices();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool ShiftEntryWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the field being looked up hides the list; its choice is then made only by a later
    // Enter in that field.
    if (event->type() == QEvent::FocusOut && m_lookupActive && watched == m_lookup.edit)
        hideChoices();
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Lookup keys go first, and any key lookupKey uses is consumed here.
    if (m_lookupActive && watched == m_lookup.edit && lookupKey(key))
        return true;
    if (!enter)
        return QDialog::eventFilter(watched, event);

    if (watched == Grid || watched == BrigadeGrid) {
        // Enter on a cell not being edited (the grid has the focus, not an
        // editor) moves on as after typing in it.
        auto* grid = static_cast<QTableWidget*>(watched);
        if (grid->currentRow() < 0)
            return QDialog::eventFilter(watched, event);
        if (grid == Grid)
            moveNext(Grid->currentRow(), Grid->currentColumn());
        else
            brigadeEnter(grid->currentRow(), grid->currentColumn(), nullptr);
        return true;
    }
    if (auto* editor = qobject_cast<QLineEdit*>(watched)) {
        // editorOpened tags grid editors with gridRow and gridColumn, and the brigade delegate
        // tags its editors with brigadeRow and brigadeColumn.
        if (editor->property("gridRow").isValid()) {
            gridEnter(editor->property("gridRow").toInt(), editor->property("gridColumn").toInt(), editor);
            return true;
        }
        if (editor->property("brigadeRow").isValid()) {
            brigadeEnter(editor->property("brigadeRow").toInt(), editor->property("brigadeColumn").toInt(), editor);
            return true;
        }
        // The brigade's fields: Enter goes to the next one, from the last to its workers.
        const QList<QWidget*> order{BrigadeProduct, BrigadeOperation, BrigadeQuantity, BrigadeRejects};
        const int at = order.indexOf(editor);
        if (at >= 0) {
            if (at + 1 < order.size()) {
                order.at(at + 1)->setFocus();
                static_cast<QLineEdit*>(order.at(at + 1))->selectAll();
            } else {
                BrigadeGrid->setFocus();
                BrigadeGrid->setCurrentCell(0, 0);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Tags the editor so eventFilter knows its cell, and for the three lookup columns starts a lookup
// on each edit.
void ShiftEntryWindow::editorOpened(QLineEdit* editor, int row, int column)
{
    editor->setProperty("gridRow", row);
    editor->setProperty("gridColumn", column);
    editor->installEventFilter(this);
    // A mark of an error says what was wrong before the row is changed.
    Status->clear();
    if (column != Worker && column != Product && column != Operation)
        return;
    connect(editor, &QLineEdit::textEdited, this, [this, editor, row, column] {
        const Kind kind = column == Worker ? Kind::Worker : column == Product ? Kind::Product : Kind::Operation;
        // The row's product id is read at every keystroke, so the operation lookup is limited to
        // whatever product the row holds at that moment.
        const QTableWidgetItem* productItem = Grid->item(row, Product);
        const int product = productItem ? productItem->data(kIdRole).toInt() : 0;
        startLookup({editor, kind, product, [this, editor, row, column](const ShiftLookup::Entry* e) {
                         setEntry(row, column, e);
                         // The editor shows what the cell holds after the choice, which is empty
                         // when it was cleared.
                         editor->setText(Grid->item(row, column) ? Grid->item(row, column)->text() : QString());
                     }});
    });
}

// commitData is a no-op for lookup cells; refreshRow then recomputes price and amount and clears
// the row's mark before the next cell opens.
void ShiftEntryWindow::gridEnter(int row, int column, QLineEdit* editor)
{
    // The editor's text goes into its cell (a lookup cell was written on its choice).
    emit m_delegate->commitData(editor);
    emit m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    refreshRow(row);
    moveNext(row, column);
}

// Price, Amount and Remark are never typed in, and Colour only when the row's operation is
// painting.
bool ShiftEntryWindow::editable(int row, int column) const
{
    if (column == Price || column == Amount || column == Remark)
        return false;
    if (column == Colour) {
        const QTableWidgetItem* op = Grid->item(row, Operation);
        return op && RecordEntry::isPainting(op->data(kFullTextRole).toString());
    }
    return true;
}

// Skips cells that cannot be edited. For example, from Operation with a non-painting operation it
// goes to Hours, and from Rejects it goes to Worker on the next row, appending that row when at
// the end.
void ShiftEntryWindow::moveNext(int row, int column)
{
    int next = column + 1;
    while (next < ColumnCount && !editable(row, next))
        ++next;
    if (next >= ColumnCount) {
        if (row + 1 >= Grid->rowCount())
            appendRow(newRow());
        ++row;
        next = Worker;
    }
    Grid->setCurrentCell(row, next);
    Grid->edit(Grid->model()->index(row, next));
}

void ShiftEntryWindow::setEntry(int row, int column, const ShiftLookup::Entry* entry)
{
    QTableWidgetItem* item = Grid->item(row, column);
    // Choosing an operation also switches the row to the operation's product when it has a
    // different one.
    if (column == Operation) {
        setOperation(row, entry, entry ? entry->fullText : QString(), entry && entry->hasPrice, entry ? entry->listPrice : 0);
        // Every cell of a row has an item since appendRow, so item(row, Product) is never null
        // here.
        if (entry && Grid->item(row, Product)->data(kIdRole).toInt() != entry->productId) {
            Grid->item(row, Product)->setText(entry->productName);
            Grid->item(row, Product)->setData(kIdRole, entry->productId);
        }
        refreshRow(row);
        return;
    }
    item->setText(entry ? entry->name : QString());
    item->setData(kIdRole, entry ? entry->id : 0);
    // A new product, or a cleared one, clears an operation that does not belong to it; an
    // operation missing from the catalog is cleared too.
    if (column == Product) {
        // Another product: its operation is picked again.
        const QTableWidgetItem* op = Grid->item(row, Operation);
        const int opIndex = ShiftLookup::indexOf(m_catalog.operations, op->data(kIdRole).toInt());
        if (op->data(kIdRole).toInt() != 0
            && (!entry || opIndex < 0 || m_catalog.operations.at(opIndex).productId != entry->id))
            setOperation(row, nullptr, QString(), false, 0);
    }
    refreshRow(row);
}

// Writes all four kept values of the operation cell at once, so they cannot disagree with each
// other.
void ShiftEntryWindow::setOperation(int row, const ShiftLookup::Entry* entry, const QString& fullText, bool priced,
                                    double listPrice)
{
    QTableWidgetItem* item = Grid->item(row, Operation);
    item->setText(entry ? entry->name : QString());
    item->setData(kIdRole, entry ? entry->id : 0);
    item->setData(kFullTextRole, fullText);
    item->setData(kPricedRole, priced);
    item->setData(kListPriceRole, listPrice);
    // A colour is kept only for a painting operation.
    if (!RecordEntry::isPainting(fullText))
        Grid->item(row, Colour)->setText(QString());
}

// Creates an item in every column so the rest of the window can call item() without null checks.
// Price and amount come from refreshRow.
int ShiftEntryWindow::appendRow(const ShiftBatch::Row& r)
{
    const int row = Grid->rowCount();
    Grid->insertRow(row);
    for (int c = 0; c < ColumnCount; ++c)
        Grid->setItem(row, c, new QTableWidgetItem);
    Grid->item(row, Worker)->setText(r.workerName);
    Grid->item(row, Worker)->setData(kIdRole, r.worker);
    const int product = ShiftLookup::indexOf(m_catalog.products, r.product);
    // Without the product in the catalog, the name is the operation text's first "; " part. For
    // example "A; B; C" shows product "A" and operation "B; C".
    Grid->item(row, Product)->setText(product >= 0 ? m_catalog.products.at(product).name
                                                   : r.operationText.section(QStringLiteral("; "), 0, 0));
    Grid->item(row, Product)->setData(kIdRole, r.product);
    QTableWidgetItem* op = Grid->item(row, Operation);
    op->setText(r.operationText.section(QStringLiteral("; "), 1));
    op->setData(kIdRole, r.operation);
    op->setData(kFullTextRole, r.operationText);
    op->setData(kPricedRole, r.priced);
    op->setData(kListPriceRole, r.listPrice);
    Grid->item(row, Colour)->setText(r.colour);
    Grid->item(row, Hours)->setText(r.hours);
    Grid->item(row, Quantity)->setText(r.quantity);
    Grid->item(row, Rejects)->setText(r.rejects);
    // These columns lack ItemIsEditable, so the view never opens an editor in them.
    for (int c : {Price, Amount, Remark}) {
        Grid->item(row, c)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Grid->item(row, c)->setBackground(kReadOnlyColour);
    }
    for (int c : {Colour, Hours, Quantity, Rejects, Price, Amount})
        Grid->item(row, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    refreshRow(row);
    return row;
}

// Price, amount and remark are not read back, since they are always recomputed from the rest.
ShiftBatch::Row ShiftEntryWindow::rowAt(int row) const
{
    ShiftBatch::Row r;
    const auto text = [this, row](int column) { return Grid->item(row, column)->text(); };
    r.worker = Grid->item(row, Worker)->data(kIdRole).toInt();
    r.workerName = text(Worker);
    r.product = Grid->item(row, Product)->data(kIdRole).toInt();
    const QTableWidgetItem* op = Grid->item(row, Operation);
    r.operation = op->data(kIdRole).toInt();
    r.operationText = op->data(kFullTextRole).toString();
    r.priced = op->data(kPricedRole).toBool();
    r.listPrice = op->data(kListPriceRole).toDouble();
    r.colour = text(Colour);
    r.hours = text(Hours);
    r.quantity = text(Quantity);
    r.rejects = text(Rejects);
    return r;
}

// Product and operation count only by their ids, and the worker by id or name. Rejects of "0"
// count as empty, like those in newRow.
bool ShiftEntryWindow::rowEmpty(int row) const
{
    const ShiftBatch::Row r = rowAt(row);
    const QString rejects = r.rejects.trimmed();
    return r.worker == 0 && r.product == 0 && r.operation == 0 && r.workerName.trimmed().isEmpty()
        && r.colour.trimmed().isEmpty() && r.hours.trimmed().isEmpty() && r.quantity.trimmed().isEmpty()
        && (rejects.isEmpty() || rejects == QLatin1String("0"));
}

// gridRows gets the grid row of each returned row, so problems indexed by position in the result
// can be marked on the right grid row.
QVector<ShiftBatch::Row> ShiftEntryWindow::rows(QVector<int>* gridRows) const
{
    QVector<ShiftBatch::Row> result;
    if (gridRows)
        gridRows->clear();
    for (int row = 0; row < Grid->rowCount(); ++row) {
        if (rowEmpty(row))
            continue;
        result << rowAt(row);
        if (gridRows)
            *gridRows << row;
    }
    return result;
}

// Without an operation the price stays empty. An operation without a price shows "нет цены";
// otherwise the price for the window's day is shown.
void ShiftEntryWindow::refreshRow(int row)
{
    if (row < 0 || row >= Grid->rowCount())
        return;
    const ShiftBatch::Row r = rowAt(row);
    QString price;
    if (r.operation != 0)
        price = r.priced ? PriceRule::displayText(ShiftBatch::priceOf(r, m_day)) : QStringLiteral("нет цены");
    Grid->item(row, Price)->setText(price);
    Grid->item(row, Amount)->setText(ShiftBatch::amountText(r, m_day));
    const bool painting = RecordEntry::isPainting(r.operationText);
    Grid->item(row, Colour)->setBackground(painting || r.operation == 0 ? QBrush() : QBrush(kReadOnlyColour));
    // A changed row is looked at again on the next save.
    markRow(row, QString(), QColor());
}

// An invalid colour takes a mark away: read-only columns go back to grey, Colour keeps the
// background refreshRow gave it, and the rest go back to default. The text becomes the tooltip of
// each cell and the Remark text.
void ShiftEntryWindow::markRow(int row, const QString& text, const QColor& colour)
{
    for (int c = 0; c < ColumnCount; ++c) {
        QTableWidgetItem* item = Grid->item(row, c);
        if (c == Price || c == Amount || c == Remark)
            item->setBackground(colour.isValid() ? QBrush(colour) : QBrush(kReadOnlyColour));
        else if (c != Colour || colour.isValid())
            item->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
        item->setToolTip(text);
    }
    Grid->item(row, Remark)->setText(text);
}

// Goes through refreshRow, so every row's price and amount are recomputed too.
void ShiftEntryWindow::clearMarks()
{
    for (int row = 0; row < Grid->rowCount(); ++row)
        refreshRow(row);
}

// The grid always keeps at least one row, and the current cell stays at the same index or moves to
// the last row.
void ShiftEntryWindow::deleteRow()
{
    const int row = Grid->currentRow();
    if (row < 0)
        return;
    hideChoices();
    Grid->removeRow(row);
    if (Grid->rowCount() == 0)
        appendRow(newRow());
    Grid->setCurrentCell(std::min(row, Grid->rowCount() - 1), Worker);
}

bool ShiftEntryWindow::save()
{
    hideChoices();
    // A cell being edited keeps what was typed in it.
    if (auto* editor = qobject_cast<QLineEdit*>(focusWidget()); editor && editor->property("gridRow").isValid()) {
        emit m_delegate->commitData(editor);
        emit m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    clearMarks();
    QVector<int> gridRows;
    const QVector<ShiftBatch::Row> typed = rows(&gridRows);
    if (typed.isEmpty()) {
        Status->setText(QStringLiteral("Нет записей для сохранения."));
        return false;
    }
    // Each problem's row is a position in `typed`, mapped through gridRows to the grid. Status
    // names the count and the first problem, with its grid row counted from 1.
    const auto showProblems = [&](const QVector<ShiftBatch::Problem>& problems) {
        for (const ShiftBatch::Problem& p : problems)
            markRow(gridRows.at(p.row), p.text, kErrorColour);
        Status->setText(QStringLiteral("Ничего не записано: строк с ошибками — %1 (первая — строка %2: %3)")
                            .arg(problems.size())
                            .arg(gridRows.at(problems.first().row) + 1)
                            .arg(problems.first().text));
        Grid->setCurrentCell(gridRows.at(problems.first().row), Worker);
    };
    QVector<RecordEntry::Values> values;
    // Nothing is written when any row fails the check. On success, values holds one entry per row
    // of `typed`, in the same order.
    const QVector<ShiftBatch::Problem> problems = ShiftBatch::check(typed, m_day, &values);
    if (!problems.isEmpty()) {
        showProblems(problems);
        return false;
    }

    // Unusual figures are asked about once for the whole shift.
    QStringList asked;
    // When this answers false, nothing is written.
    bool ok = m_ctx.dialogs.guarded(this, [&] {
        QVector<int> operations, workers;
        for (const RecordEntry::Values& v : values) {
            operations << v.key.operation;
            workers << v.key.worker;
        }
        // The history is completed for these operations and workers before any row's figures are
        // compared with it.
        SlipCheck::complete(m_dm, m_history, operations, workers);
        for (int i = 0; i < values.size(); ++i) {
            const RecordEntry::Values& v = values.at(i);
            const QStringList found = SlipCheck::warnings(m_history, v.key.operation, v.key.worker, v.quantity, v.hours);
            if (found.isEmpty())
                continue;
            markRow(gridRows.at(i), found.join(u' '), kWarningColour);
            asked << QStringLiteral("Строка %1: %2").arg(gridRows.at(i) + 1).arg(found.join(u' '));
        }
    });
    if (!ok)
        return false;
    // All warnings go into a single question; answering no keeps the warned rows marked and writes
    // nothing.
    if (!asked.isEmpty() && !m_ctx.dialogs.askYesNo(this, windowTitle(), SlipCheck::question(asked))) {
        Status->setText(QStringLiteral("Не записано: проверьте отмеченные строки."));
        return false;
    }

    ShiftBatch::Result result;
    ok = m_ctx.dialogs.guarded(this, [&] {
        WindowUtil::WaitCursor wait;
        // The rows go to ShiftBatch::save in one call.
        result = ShiftBatch::save(m_dm, m_insert, typed, m_day);
    });
    if (!ok) {
        Status->setText(QStringLiteral("Ничего не записано."));
        return false;
    }
    // Problems found while saving are marked like those of the check, and are also shown in an
    // error box.
    if (!result.written) {
        showProblems(result.problems);
        m_ctx.dialogs.error(this, Status->text());
        return false;
    }
    Status->setText(QStringLiteral("Записано позиций: %1.").arg(typed.size()));
    // The saved callback is optional, and its failure is caught by guarded.
    if (saved)
        m_ctx.dialogs.guarded(this, [this] { saved(); });
    // The grid is emptied before accept, so the rows do not count as unsaved.
    Grid->setRowCount(0);
    appendRow(newRow());
    accept();
    return true;
}

// Copies the chosen day and shift, with hours, quantity and rejects only when CopyNumbers is
// checked.
void ShiftEntryWindow::copyShift()
{
    hideChoices();
    const QDate from = CopyDate->date();
    const int shift = CopyShift->currentData().toInt();
    QVector<ShiftBatch::Row> copied;
    if (!m_ctx.dialogs.guarded(this, [&] { copied = ShiftCopy::rows(m_dm, from, shift, CopyNumbers->isChecked()); }))
        return;
    // When the copy finds no rows, the grid is left unchanged.
    if (copied.isEmpty()) {
        Status->setText(QStringLiteral("В смене %1 за %2 записей нет.")
                            .arg(shiftText(shift), from.toString(QStringLiteral("dd.MM.yyyy"))));
        return;
    }
    // The copied rows take the place of the empty ones.
    for (int row = Grid->rowCount() - 1; row >= 0; --row)
        if (rowEmpty(row))
            Grid->removeRow(row);
    const int first = Grid->rowCount();
    for (const ShiftBatch::Row& r : copied)
        appendRow(r);
    // Status also says that the prices are those of this window's day.
    Status->setText(QStringLiteral("Скопировано записей: %1 (из смены %2 за %3); цены — на %4.")
                        .arg(copied.size())
                        .arg(shiftText(shift), from.toString(QStringLiteral("dd.MM.yyyy")),
                             m_day.date.toString(QStringLiteral("dd.MM.yyyy"))));
    Grid->setFocus();
    // Without the copied figures the cursor goes to Hours of the first copied row, ready for
    // typing; with them it goes to Worker.
    Grid->setCurrentCell(first, CopyNumbers->isChecked() ? Worker : Hours);
}

// Returns an empty string for a cell that has no item yet.
QString ShiftEntryWindow::brigadeCell(int row, int column) const
{
    const QTableWidgetItem* item = BrigadeGrid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

// editor is null when Enter came to the grid itself and no editor was open.
void ShiftEntryWindow::brigadeEnter(int row, int column, QLineEdit* editor)
{
    if (editor) {
        emit m_brigadeDelegate->commitData(editor);
        emit m_brigadeDelegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // Enter on an empty worker ends the list and splits.
    if (column == 0 && brigadeCell(row, 0).isEmpty()) {
        splitBrigade();
        return;
    }
    // After the coefficient column Enter goes to the next worker, inserting the row when at the
    // end.
    int next = column + 1;
    if (next > 2) {
        if (row + 1 >= BrigadeGrid->rowCount())
            BrigadeGrid->insertRow(row + 1);
        ++row;
        next = 0;
    }
    BrigadeGrid->setCurrentCell(row, next);
    BrigadeGrid->edit(BrigadeGrid->model()->index(row, next));
}

// Turns the brigade's output into one grid row per worker with a non-zero share. Each row has the
// brigade's operation, the operation's own product, and the worker's hours as typed.
void ShiftEntryWindow::splitBrigade()
{
    hideChoices();
    const auto refuse = [this](const QString& text) { m_ctx.dialogs.error(this, text); };
    const int op = ShiftLookup::indexOf(m_catalog.operations, m_brigadeOperation);
    // The operation must be in the catalog as well as chosen.
    if (m_brigadeProduct == 0 || op < 0 || BrigadeQuantity->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("Укажите изделие, операцию и количество бригады."));
        return;
    }
    const ShiftLookup::Entry& operation = m_catalog.operations.at(op);
    qlonglong quantity = 0;
    qlonglong rejects = 0;
    try {
        // Rejects may not exceed the quantity, and when left empty they count as 0.
        quantity = RecordEntry::wholeNumber(BrigadeQuantity->text(), 999999999999LL);
        rejects = BrigadeRejects->text().trimmed().isEmpty() ? 0 : RecordEntry::wholeNumber(BrigadeRejects->text(), quantity);
    } catch (const RecordEntry::InputError& e) {
        refuse(QString::fromStdString(e.what()));
        return;
    }
    struct Member {
        int id;
        QString name;
        QString hours;
        qint64 weight;
    };
    QVector<Member> members;
    for (int row = 0; row < BrigadeGrid->rowCount(); ++row) {
        const QTableWidgetItem* worker = BrigadeGrid->item(row, 0);
        const int id = worker ? worker->data(kIdRole).toInt() : 0;
        // Rows with no chosen worker, such as the trailing empty one, are skipped.
        if (id == 0)
            continue;
        const QString hours = brigadeCell(row, 1);
        // Splitting equally gives every worker a weight of 1. By hours the weight is the whole
        // hours from 0 to 24, and by coefficient it is the value BrigadeSplit reads from the text.
        qint64 weight = 1;
        if (SplitHours->isChecked()) {
            try {
                weight = RecordEntry::wholeNumber(hours, 24);
            } catch (const RecordEntry::InputError&) {
                refuse(QStringLiteral("Часы работника %1: «%2» — не число часов за смену.").arg(worker->text(), hours));
                return;
            }
        } else if (SplitCoefficients->isChecked()) {
            const std::optional<qint64> coefficient = BrigadeSplit::coefficientHundredths(brigadeCell(row, 2));
            if (!coefficient) {
                refuse(QStringLiteral("КТУ работника %1: «%2» — не число (например 1 или 0,8).")
                           .arg(worker->text(), brigadeCell(row, 2)));
                return;
            }
            weight = *coefficient;
        }
        members << Member{id, worker->text(), hours, weight};
    }
    if (members.isEmpty()) {
        refuse(QStringLiteral("Выберите работников бригады."));
        return;
    }
    QVector<qint64> weights;
    for (const Member& m : members)
        weights << m.weight;
    // quantities and rejects come back in the order of the weights, and quantities is empty when
    // no weight is above 0.
    const BrigadeSplit::Shares shares = BrigadeSplit::splitWithRejects(quantity, rejects, weights);
    if (shares.quantities.isEmpty()) {
        refuse(QStringLiteral("Доли всех работников равны нулю: делить не на кого."));
        return;
    }
    // Empty grid rows are removed first, so the brigade's rows follow the typed ones.
    for (int row = Grid->rowCount() - 1; row >= 0; --row)
        if (rowEmpty(row))
            Grid->removeRow(row);
    int added = 0;
    QStringList left;
    for (int i = 0; i < members.size(); ++i) {
        // A worker whose share is 0 (coefficient or hours 0) gets no row.
        if (weights[i] == 0) {
            left << members[i].name;
            continue;
        }
        ShiftBatch::Row r;
        r.worker = members[i].id;
        r.workerName = members[i].name;
        r.product = operation.productId;
        r.operation = operation.id;
        r.operationText = operation.fullText;
        r.priced = operation.hasPrice;
        r.listPrice = operation.listPrice;
        r.hours = members[i].hours;
        r.quantity = QString::number(shares.quantities[i]);
        r.rejects = QString::number(shares.rejects[i]);
        appendRow(r);
        ++added;
    }
    Status->setText(QStringLiteral("Выработка бригады разделена: строк — %1.").arg(added)
                    + (left.isEmpty() ? QString() : QStringLiteral(" Без доли: %1.").arg(left.join(QStringLiteral(", ")))));
    // The brigade grid goes back to one empty row; product and operation stay for the next split.
    BrigadeGrid->setRowCount(0);
    BrigadeGrid->setRowCount(1);
    BrigadeQuantity->clear();
    BrigadeRejects->setText(QStringLiteral("0"));
    // Typing goes on in a new row under the brigade's.
    appendRow(newRow());
    Grid->setFocus();
    Grid->setCurrentCell(Grid->rowCount() - 1, Worker);
}

// The Close button and Escape both come here, and closing asks first when any row is not empty.
void ShiftEntryWindow::reject()
{
    hideChoices();
    if (!rows().isEmpty()
        && !m_ctx.dialogs.askYesNo(this, windowTitle(), QStringLiteral("Строки не записаны. Закрыть окно без записи?")))
        return;
    QDialog::reject();
}
