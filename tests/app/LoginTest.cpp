/*
 * These tests cover the login window TForm23 and the mapping from a typed code to a LoginRole.
 * Each test builds its own TestContext and WindowOwner, and the owner's start must succeed before
 * any form is touched. A valid code opens the journal TForm1 modally. The tests catch that modal
 * call through t.dialogs.onModal, take a snapshot of which controls are enabled, and reject the
 * dialog. A wrong code instead shows an error box, leaves the journal unshown and disables only
 * its timesheet menu. Cancel, or closing the journal, requests termination through t.lifetime.
 */
#include "widgets/DBGrid.h"
#include "ledger/LoginCodes.h"
#include "db/TDataModule6.h"
#include "app/TForm23.h"
#include "app/WindowOwner.h"
#include "journal/TForm1.h"
#include "tests/support/TestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

// roleForCode accepts only exact matches. "Kalber" and "DEPOT" differ from valid codes only in
// letter case and give None. "28570" and "285" are a valid code with a digit added or removed, and
// they also give None.
TEST(LoginCodes, TrimmedExactAndCaseSensitive)
{
    struct Case {
        QString code;
        LoginRole role;
    };
    const Case cases[] = {
        {"61730482", LoginRole::Full}, {"2857", LoginRole::Full},       {"kalber", LoginRole::ViewOnly},
        {"brigade", LoginRole::ShiftMaster}, {"depot", LoginRole::Warehouse}, {"Kalber", LoginRole::None},
        {"DEPOT", LoginRole::None},          {"", LoginRole::None},           {"28570", LoginRole::None},
        {"285", LoginRole::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roleForCode(c.code), c.role) << c.code.toStdString();
}

namespace {

// What the journal leaves enabled after a login.
struct Enabled {
    // The fields are filled by position in enabledIn and in the expected tables below, so adding
    // or reordering a field means changing both in the same order.
    bool add, shiftEntry, change, remove, refresh, shifts, date, dayOff, grid, catalogs, timesheets, reports, exit;
    bool overview;   // "Отчеты" → "Обзор месяца"
};

// The shifts flag is true only when both RadioButton1 and RadioButton4 are enabled. The menus are
// judged by their menuAction, because that is what greys out the menu entry.
Enabled enabledIn(TForm1& j)
{
    return {j.Button1->isEnabled(), j.ButtonShift->isEnabled(), j.Button2->isEnabled(), j.Button3->isEnabled(), j.Button8->isEnabled(),
            j.RadioButton1->isEnabled() && j.RadioButton4->isEnabled(), j.DateT->isEnabled(), j.CBox1->isEnabled(),
            j.DBGrid2->isEnabled(), j.MenuCatalogs->menuAction()->isEnabled(), j.MenuTimesheets->menuAction()->isEnabled(),
            j.MenuReports->menuAction()->isEnabled(), j.Button4->isEnabled(), j.ActMonthOverview->isEnabled()};
}

} // namespace

TEST(Login, EachRoleLeavesItsControlsEnabledAndRunsTheJournal)
{
    struct Case {
        const char* typed;
        LoginRole role;
        Enabled expected;
    };
    // The padded "  2857 " shows that blanks around the code are ignored. View-only leaves only
    // reports, exit and the month overview. Shift master and warehouse differ only in add and
    // shift entry.
    const Case cases[] = {
        {"  2857 ", LoginRole::Full, {true, true, true, true, true, true, true, true, true, true, true, true, true, true}},
        {"61730482", LoginRole::Full, {true, true, true, true, true, true, true, true, true, true, true, true, true, true}},
        {"kalber", LoginRole::ViewOnly, {false, false, false, false, false, false, false, false, false, false, false, true, true, true}},
        {"brigade", LoginRole::ShiftMaster, {true, true, false, false, true, true, true, true, true, false, false, true, true, false}},
        {"depot", LoginRole::Warehouse, {false, false, false, false, true, true, true, true, true, false, false, true, true, false}},
    };
    for (const Case& c : cases) {
        // A fresh context for each case keeps shownWindows and terminateRequested from carrying
        // over between rows.
        TestContext t;
        WindowOwner owner(t.context());
        ASSERT_TRUE(owner.start(t.database.arguments()));
        TForm1& j = owner.form1();
        Enabled seen{};
        // The handler runs while Form1 is modal, after the role has been applied and before the
        // journal closes. Returning Rejected closes the journal, which the last check shows ends
        // the program.
        t.dialogs.onModal("Form1", [&](QDialog&) {
            seen = enabledIn(j);
            return int(QDialog::Rejected);
        });
        owner.form23().Edit1->setText(QString::fromUtf8(c.typed));
        owner.form23().Button1->click();
        const Enabled& e = c.expected;
        EXPECT_EQ(seen.add, e.add) << c.typed;
        EXPECT_EQ(seen.shiftEntry, e.shiftEntry) << c.typed;
        EXPECT_EQ(seen.change, e.change) << c.typed;
        EXPECT_EQ(seen.remove, e.remove) << c.typed;
        EXPECT_EQ(seen.refresh, e.refresh) << c.typed;
        EXPECT_EQ(seen.shifts, e.shifts) << c.typed;
        EXPECT_EQ(seen.date, e.date) << c.typed;
        EXPECT_EQ(seen.dayOff, e.dayOff) << c.typed;
        EXPECT_EQ(seen.grid, e.grid) << c.typed;
        EXPECT_EQ(seen.catalogs, e.catalogs) << c.typed;
        EXPECT_EQ(seen.timesheets, e.timesheets) << c.typed;
        EXPECT_EQ(seen.reports, e.reports) << c.typed;
        EXPECT_EQ(seen.exit, e.exit) << c.typed;
        EXPECT_EQ(seen.overview, e.overview) << c.typed;
        // userRole holds the trimmed text as typed, not the role name.
        EXPECT_EQ(j.role, c.role);
        EXPECT_EQ(j.userRole, QString::fromUtf8(c.typed).trimmed());
        EXPECT_EQ(j.currentShift, 1);
        // After login, each of the four shift datasets carries the parameter "ok" set to "ta".
        for (int shift = 1; shift <= 4; ++shift)
            EXPECT_EQ(owner.dataModule().Smena(shift).param("ok").toString(), "ta");
        EXPECT_EQ(t.dialogs.shownWindows(), QStringList{"Form1"});
        // The journal closed: the login closes and the program ends.
        EXPECT_TRUE(t.lifetime.terminateRequested());
    }
}

TEST(Login, AWrongCodeIsRefusedAndOnlyTheTimesheetMenuIsTouched)
{
    TestContext t;
    WindowOwner owner(t.context());
    ASSERT_TRUE(owner.start(t.database.arguments()));
    TForm1& j = owner.form1();
    // The attempts cover empty input, blanks only (which trim to empty), a case variant of a valid
    // code and a valid code with a suffix.
    for (const char* wrong : {"", "   ", "Kalber", "brigade1"}) {
        // The expected box is queued before the click that raises it.
        t.dialogs.expectBox(MessageKind::Error, "Введены неверные данные.", QMessageBox::Ok, "Ошибка");
        owner.form23().Edit1->setText(QString::fromUtf8(wrong));
        owner.form23().Button1->click();
        // A failed attempt disables the timesheet menu but leaves the catalogs menu and Button3
        // enabled.
        EXPECT_FALSE(j.MenuTimesheets->menuAction()->isEnabled()) << wrong;
        EXPECT_TRUE(j.MenuCatalogs->menuAction()->isEnabled());
        EXPECT_TRUE(j.Button3->isEnabled());
        EXPECT_EQ(j.userRole, QString::fromUtf8(wrong).trimmed());   // kept until the next attempt
        // The typed text is not cleared after a refusal.
        EXPECT_EQ(owner.form23().Edit1->text(), QString::fromUtf8(wrong));
        EXPECT_FALSE(t.lifetime.terminateRequested());
    }
    EXPECT_TRUE(t.dialogs.shownWindows().isEmpty());

    // A correct code after the refusals enables the timesheet menu again.
    t.dialogs.onModal("Form1", [&](QDialog&) { return int(QDialog::Rejected); });
    owner.form23().Edit1->setText("2857");
    owner.form23().Button1->click();
    EXPECT_TRUE(j.MenuTimesheets->menuAction()->isEnabled());
}

TEST(Login, TheWindowAsTheUserMeetsIt)
{
    TestContext t;
    WindowOwner owner(t.context());
    ASSERT_TRUE(owner.start(t.database.arguments()));
    TForm23& login = owner.form23();
    EXPECT_EQ(login.Edit1->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(login.Button1->isDefault());
    EXPECT_EQ(login.Button1->text(), "Вход");
    EXPECT_EQ(login.Button2->text(), "Отмена");
    // The timer stays idle until the form is activated.
    EXPECT_FALSE(login.Timer1->isActive());
    // FormActivate is called directly because the title is set there, not in the constructor.
    login.FormActivate();
    EXPECT_EQ(login.windowTitle(), "Авторизация (build: 20261210.36000)");
    EXPECT_FALSE(t.lifetime.terminateRequested());
    // Cancel on the login window requests termination at once.
    login.Button2->click();
    EXPECT_TRUE(t.lifetime.terminateRequested());
}
