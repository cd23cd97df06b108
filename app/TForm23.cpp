/*
 * A login dialog that acts as the program's main window. Entering a code maps it to a role,
 * records the code and role on the journal window, and enables or disables the journal's and the
 * reports window's controls to match. It then names the session's actor for the change history,
 * hides itself and shows the journal modally. When the journal closes, and whenever the dialog
 * itself finishes or its timer fires, termination of the program is requested.
 */
#include "app/TForm23.h"
#include "widgets/AppLifetime.h"
#include "widgets/DialogService.h"
#include "ledger/LoginCodes.h"
#include "db/TDataModule6.h"
#include "db/DbError.h"
#include "widgets/WindowUtil.h"
#include "widgets/DBGrid.h"
#include "db/SharedSql.h"
#include "journal/TForm1.h"

#include <tuple>
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

// Builds the code field, the two buttons and a five-second single-shot timer; the journal is held
// by reference and must outlive the dialog.
TForm23::TForm23(const AppContext& context, TForm1& journal, QWidget* parent)
    : QDialog(parent), m_ctx(context), m_journal(journal)
{
    setObjectName(QStringLiteral("Form23"));
    setWindowTitle(QStringLiteral("Авторизация"));

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Код доступа"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setMinimumWidth(200);
    WindowUtil::setBuddy(label, Edit1);
    row->addWidget(label);
    row->addWidget(Edit1, 1);
    layout->addLayout(row);

    std::tie(Button1, Button2) = WindowUtil::addDialogButtons(this, layout, "Button1", QStringLiteral("Вход"), "Button2",
                                                              QStringLiteral("Отмена"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    Timer1->setSingleShot(true);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // The fixed size is the layout's hint, but at least 380 by 110.
    setFixedSize(sizeHint().expandedTo(QSize(380, 110)));
}

// Focus goes to the code field; the version check is postponed to the next event loop pass, so its
// message appears over the shown dialog.
void TForm23::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Edit1->setFocus();
    // Checked once the window is up, so that the version message shows above it.
    QTimer::singleShot(0, this, [this] {
        // Skipped if the dialog was hidden before the postponed call ran.
        if (isVisible())
            FormActivate();
    });
}

void TForm23::FormActivate()
{
    // Runs the journal's version check, then puts the journal's build date and time into this
    // dialog's title.
    m_journal.VersionCheck();
    setWindowTitle(QStringLiteral("Авторизация (build: %1.%2)").arg(m_journal.buildDate).arg(m_journal.buildTime));
}

// The code is trimmed before roleForCode. The journal's shift, code and role are set for every
// code, before the branches below decide the controls.
void TForm23::Button1Click()
{
    const QString code = Edit1->text().trimmed();
    const LoginRole role = roleForCode(code);
    TForm1& j = m_journal;
    j.currentShift = 1;
    j.userRole = code;
    j.role = role;
    const bool full = role == LoginRole::Full;
    // The timesheets menu is enabled only for full access; the lower roles also disable it again
    // below.
    j.MenuTimesheets->menuAction()->setEnabled(full);

    TDataModule6& dm = *j.dataModule();
    // Every branch sets parameter "ok" of shifts 1 to 4, Smena(1) to Smena(4), to the hidden mark;
    // the last branch does it before telling a known code from a wrong one.
    auto setOk = [&dm] {
        for (int shift = 1; shift <= 4; ++shift)
            dm.Smena(shift).setParam(QStringLiteral("ok"), SharedSql::hiddenMark());
    };
    // Does nothing without a reports window, and skips any named button it does not find.
    auto disableReports = [this](std::initializer_list<const char*> names) {
        if (!m_reports)
            return;
        for (const char* name : names)
            if (auto* w = m_reports->findChild<QWidget*>(QLatin1String(name)))
                w->setEnabled(false);
    };

    if (role == LoginRole::ViewOnly) {
        const QList<QWidget*> viewOnlyOff{j.Button1, j.ButtonShift, j.Button2, j.Button3, j.RadioButton1, j.RadioButton2,
                                          j.RadioButton3, j.RadioButton4, j.CBox1, j.Button8, j.DBGrid2, j.DateT};
        for (QWidget* w : viewOnlyOff)
            w->setEnabled(false);
        j.MenuCatalogs->menuAction()->setEnabled(false);
        j.MenuTimesheets->menuAction()->setEnabled(false);
        setOk();
    } else if (role == LoginRole::ShiftMaster) {
        j.Button2->setEnabled(false);
        j.Button3->setEnabled(false);
        j.MenuCatalogs->menuAction()->setEnabled(false);
        j.MenuTimesheets->menuAction()->setEnabled(false);
        j.ActMonthOverview->setEnabled(false);   // the month overview is for full access and view-only
        disableReports({"Button1", "Button2", "Button4", "Button6"});
        setOk();
    } else {
        setOk();
        if (role == LoginRole::Warehouse) {
            j.Button1->setEnabled(false);
            j.ButtonShift->setEnabled(false);
            j.Button2->setEnabled(false);
            j.Button3->setEnabled(false);
            disableReports({"Button1", "Button2", "Button6", "Button4"});
            j.ActMonthOverview->setEnabled(false);
            j.MenuCatalogs->menuAction()->setEnabled(false);
            j.MenuTimesheets->menuAction()->setEnabled(false);
            if (m_reports) {
                // For the warehouse role the second radio button of RadioGroup1 is selected, if
                // there are at least two, and the group is locked.
                if (auto* group = m_reports->findChild<QGroupBox*>(QStringLiteral("RadioGroup1"))) {
                    const auto items = group->findChildren<QRadioButton*>();
                    if (items.size() > 1)
                        items.at(1)->setChecked(true);
                    group->setEnabled(false);
                }
            }
        } else if (!full) {
            m_ctx.dialogs.error(this, QStringLiteral("Введены неверные данные."));
            return;
        }
    }

    // The change history names this program's user by computer and role.
    try {
        // A failure to set the actor is shown but does not stop the login.
        dm.setActor(actorText(QSysInfo::machineHostName(), role));
    } catch (const DbError& e) {
        m_ctx.dialogs.error(this, e.text());
    }

    // showModal blocks until the journal closes; close() then leads to done(), which also requests
    // termination.
    hide();
    m_ctx.dialogs.showModal(j);
    close();
    m_ctx.lifetime.requestTerminate();
}

void TForm23::Button2Click()
{
    // Cancel rejects the dialog, and done() then ends the program.
    reject();
}

void TForm23::Timer1Timer()
{
    // When the single-shot timer fires, termination is requested.
    m_ctx.lifetime.requestTerminate();
}

void TForm23::done(int result)
{
    // Every way the dialog finishes, accept, reject or close, passes through here.
    QDialog::done(result);
    // The login is the main form: when it closes, the program ends.
    m_ctx.lifetime.requestTerminate();
}
