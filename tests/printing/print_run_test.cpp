// The print run and Print Record on a recording engine: what they ask of the engine, what they
// write, and the message, pointer and list form on every way they can end.
#include "printing/print_options.h"
#include "printing/print_run.h"
#include "printing/report_engine.h"
#include "printing_fixture.h"
#include "recording_engine.h"
#include "search/search_sort.h"
#include "search/sql_builder.h"
#include "support/modal_script.h"
#include "support/scripted_msgbox.h"

#include "platform/ui/cursor.h"
#include "platform/ui/msgbox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace printing;
using namespace printingtest;
using testsupport::ScriptedMsgBoxes;

namespace {

// Progress keeps what runPrint reports: total starts at -1, so a run that never calls gathering
// leaves it there, and counts holds each written call in order, so a test can check both the
// running count and its last value.
class Progress : public PrintProgress {
public:
    long long total = -1;
    QVector<long long> counts;
    void gathering(long long n) override { total = n; }
    void written(long long n) override { counts.append(n); }
};

// Each test starts with a PA state already made, and run hands the fixture's recording engine and
// progress to runPrint, then checks after each return that the hourglass pointer is down.
class PrintRun : public PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        makeState("PA");
    }
    // n employers; every third one marked to be left out.
    SearchToPrint employers(int n, const QString& omitted = "Y") {
        std::unique_ptr<dao::Database> db = openState();
        db->BeginTrans();
        // FILE is i padded to seven digits with zeros, so i=3 gives "0000003", which keeps file
        // order equal to insert order. Omit gets the given mark when i%3==2 (i = 2, 5, 8 …) and a
        // single blank otherwise, so five employers leave four to print.
        for (int i = 0; i < n; ++i)
            db->executeBound("INSERT INTO PRIME (FILE, SEQUENCE, NAME1, Omit) VALUES (?, '01', ?, ?)",
                             {QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')),
                              QStringLiteral("EMPLOYER %1").arg(i),
                              i % 3 == 2 ? QVariant(omitted) : QVariant(" ")});
        db->CommitTrans();
        // The search has no conditions and is sorted by file number, and its count is n. The title
        // holds an apostrophe and double quotes to show they reach the engine as they are.
        return {search::Search().sortedBy(search::searchOrder(search::kColFile)), R"(Bob's "best" search)",
                n};
    }
    // The return value is passed through unchanged; the pointer check runs on success and failure
    // alike.
    bool run(const PrintRequest& request, const SearchToPrint& search) {
        const bool printed = runPrint(request, search, dataSet, folder(), engine, progress);
        EXPECT_FALSE(ui::hourglassShown()); // the normal pointer on every way out
        return printed;
    }

    // Tests compare engine.calls, the list of requests the engine received, against the exact list
    // they expect.
    RecordingEngine engine;
    Progress progress;
};

TEST_F(PrintRun, EngineCallsByFormat) {
    ScriptedMsgBoxes noBoxes;
    // The formula line expected for the search title, with its quotes unchanged.
    const QString title = R"(formula SEARCHNAME=Bob's "best" search)";
    struct Case {
        QString state;
        PrintRequest request;
        QStringList calls;
    };
    // Detail opens VKPRTALL.RPT for PA and VKPRTANY.RPT for NY and copies two tables. Summary
    // opens VKPRTSUM.RPT and copies one. Label formats copy one table and set no SEARCHNAME or
    // STATE formula. Name, ZipCode and ExpirationDate sort on {PRIME.NAME1}, {PRIME.ZIP} and
    // {PRIME.EXPIRE}. When the third request field is true, "preview" takes the place of "print
    // <copies>".
    const Case cases[] = {
        {"PA",
         {PrintFormat::Detail, PrintSort::Name, false, 3},
         {"open VKPRTALL.RPT", "table 1 copy", "table 2 copy", title, "formula STATE=PA",
          "sort {PRIME.NAME1}", "print 3"}},
        {"NY",
         {PrintFormat::Detail, PrintSort::ZipCode, true, 1},
         {"open VKPRTANY.RPT", "table 1 copy", "table 2 copy", title, "formula STATE=NY", "sort {PRIME.ZIP}",
          "preview"}},
        {"NJ",
         {PrintFormat::Summary, PrintSort::ExpirationDate, false, 999},
         {"open VKPRTSUM.RPT", "table 1 copy", title, "formula STATE=NJ", "sort {PRIME.EXPIRE}",
          "print 999"}},
        {"PA",
         {PrintFormat::LaserLabels, PrintSort::Name, false, 2},
         {"open VKLABELL.RPT", "table 1 copy", "sort {PRIME.NAME1}", "print 2"}},
        {"PA",
         {PrintFormat::DotMatrixLabels, PrintSort::ExpirationDate, true, 1},
         {"open VKLABELS.RPT", "table 1 copy", "sort {PRIME.EXPIRE}", "preview"}},
    };
    // The call log, the progress and the state are all reset, so nothing carries over from the
    // case before.
    for (const Case& c : cases) {
        engine.calls.clear();
        progress = Progress();
        makeState(c.state);
        // The expected open line labels a failure with its case.
        EXPECT_TRUE(run(c.request, employers(5))) << c.calls.first().toStdString();
        EXPECT_EQ(engine.calls, c.calls);
        // Every employer counted; the ones marked to be left out neither written nor counted.
        EXPECT_EQ(progress.total, 5);
        // Of employers 0 to 4 only employer 2 is marked, so four are written and the counts run 1,
        // 2, 3, 4 with no gap.
        EXPECT_EQ(progress.counts, QVector<long long>({1, 2, 3, 4}));
        const QVector<Row> rows = reportRows("PRIME");
        ASSERT_EQ(rows.size(), 4);
        // The third row written is EMPLOYER 3, because EMPLOYER 2 was left out.
        EXPECT_EQ(rows[2]["NAME1"], "EMPLOYER 3");
    }
}

TEST_F(PrintRun, FailuresSaySoAndPrintNothing) {
    const QString kAllLeftOut =
        "Nothing was printed: every company of this search is marked to be left out of printing.";
    // Three employers, all with this Omit.
    auto everyOmit = [&](const char* omit) {
        // The set-up writes three employers, then overwrites Omit on all of them with the SQL
        // literal given, so 'Y' marks every row and NULL empties every mark.
        return [this, omit] {
            SearchToPrint s = employers(3);
            openState()->execute(QStringLiteral("UPDATE PRIME SET Omit = %1").arg(omit));
            return s;
        };
    };
    struct Case {
        const char* what;
        std::function<SearchToPrint()> setUp;
        QString message;
        bool partial;
        QStringList calls;
    };
    // Each case gives a label, a set-up run inside the loop, the message box expected, whether the
    // message only has to be contained, and the engine calls expected.
    const Case cases[] = {
        {"empty search",
         [&] {
             // A count of 0 stops the run before any folder, template or engine is touched.
             return SearchToPrint{search::Search(), "x", 0};
         },
         "This search has no companies to print.",
         false,
         {}},
        {"all left out", everyOmit("'Y'"), kAllLeftOut, false, {}},
        {"Null Omit counts as left out", everyOmit("NULL"), kAllLeftOut, false, {}},
        {"no template",
         [&] {
             // With the template gone the message names the program folder, and the loop makes the
             // file again after this case.
             QFile::remove(path("REPORT.MDB"));
             return employers(3);
         },
         "VKPRINT CMD1 CANNOT FIND SYSTEM DIRECTORY!\nREPORT.MDB is missing from the program folder " +
             folder() + ".",
         false,
         {}},
        {"no private folder",
         [&] {
             // A plain file named blocked means blocked/private cannot be made as a folder, and
             // the system's error text ends the message.
             testsupport::writeFile(path("blocked"));
             files::setTempDirOverride(path("blocked/private"));
             return employers(3);
         },
         "VKPRINT CMD1 CANNOT FIND SYSTEM DIRECTORY!\nThe private folder " + path("blocked/private") +
             " cannot be made: Not a directory",
         false,
         {}},
        {"private folder behind a looping link",
         [&] {
             // The link points to itself, so reaching loop/private goes round without end.
             QFile::link(path("loop"), path("loop"));
             files::setTempDirOverride(path("loop/private"));
             return employers(3);
         },
         "VKPRINT CMD1 CANNOT FIND SYSTEM DIRECTORY!\nThe private folder " + path("loop/private") +
             " cannot be made: Too many levels of symbolic links",
         false,
         {}},
        {"search that does not run",
         [&] {
             // A MOD value with a parenthesis, which a saved search's check refuses.
             SQLPARAMETER mod;
             mod.SQLEXPR = "MOD";
             mod.SQLFROM = "1)";
             mod.SQLTHRU = "2";
             // The set-up claims three companies, so the run gets past the empty-search check
             // before the search itself fails.
             return SearchToPrint{search::buildSearch({mod}), "x", 3};
         },
         "The report could not be prepared, so nothing was printed.\n\n",
         true,
         {}},
        {"report file not loading",
         [&] {
             // The open is refused, so it is the only call logged and the engine's text follows
             // the message.
             engine.failOn = "open";
             return employers(3);
         },
         "The Report File (VKPRTSUM.RPT) Is Missing or Not Loading\n\nthe engine gave up",
         false,
         {"open VKPRTSUM.RPT"}},
        {"printer failing",
         [&] {
             // Every request up to the printing itself is made before the failure, so the log
             // holds the whole sequence.
             engine.failOn = "print";
             return employers(3);
         },
         "The report could not be printed.\n\nthe engine gave up",
         false,
         {"open VKPRTSUM.RPT", "table 1 copy", "formula SEARCHNAME=Bob's \"best\" search", "formula STATE=PA",
          "sort {PRIME.NAME1}", "print 1"}},
        // Last: the template keeps its trigger. The employers are read well ahead of the refusal.
        {"working copy refusing rows",
         [&] {
             // The trigger aborts every insert into PRIME in the template. It is never dropped,
             // and the loop only recreates a template that is missing, so this case has to come
             // last.
             dao::Database::open(path("REPORT.MDB"))
                 ->execute(
                     "CREATE TRIGGER refuse BEFORE INSERT ON PRIME BEGIN SELECT RAISE(ABORT, 'no'); END");
             return employers(2000);
         },
         "The report could not be prepared, so nothing was printed.\n\n",
         true,
         {}},
    };
    // Each case gets a fresh engine, a private folder that can be made, and an empty PRIME table
    // before its own set-up runs.
    for (const Case& c : cases) {
        engine = RecordingEngine();
        files::setTempDirOverride(path("private"));
        openState()->execute("DELETE FROM PRIME");
        std::unique_ptr<dao::Database> t = dao::Database::open(path("REPORT.MDB"));
        const SearchToPrint search = c.setUp();
        ScriptedMsgBoxes boxes;
        // For partial messages the error text after the fixed part comes from the database, so
        // only containment is checked.
        if (c.partial)
            boxes.expectContaining(c.message, ui::vbOK);
        else
            boxes.expect(c.message, ui::vbOK);
        // Every case asks for Summary by name with one copy, which is why the logs name
        // VKPRTSUM.RPT and "print 1".
        EXPECT_FALSE(run({PrintFormat::Summary, PrintSort::Name, false, 1}, search)) << c.what;
        EXPECT_EQ(engine.calls, c.calls) << c.what;
        // No expected box left unshown means each failure showed exactly its one message.
        EXPECT_EQ(boxes.pending(), 0) << c.what;
        // Only the "no template" case deletes REPORT.MDB; making it again with its report tables
        // lets the later cases reach their own failure.
        if (!QFile::exists(path("REPORT.MDB"))) {
            std::unique_ptr<dao::Database> again = dao::Database::create(path("REPORT.MDB"));
            dataset::createReportTables(*again);
        }
    }
}

TEST_F(PrintRun, BatchesOf500KeepEveryEmployer) {
    // For 750 employers, 250 have i%3==2, so 500 are written. For 751, i=750 gives 750%3==0, so it
    // is written too: 501, the first row past a batch of 500.
    for (int n : {750, 751}) { // 500 and 501 written: every third left out
        openState()->execute("DELETE FROM PRIME");
        const SearchToPrint search = employers(n);
        EXPECT_TRUE(run({PrintFormat::LaserLabels, PrintSort::ZipCode, false, 1}, search));
        EXPECT_EQ(reportRows("PRIME").size(), n == 750 ? 500 : 501);
        // The last count equals the rows written, so counting carries on across batches.
        EXPECT_EQ(progress.counts.last(), n == 750 ? 500 : 501);
    }
}

TEST_F(PrintRun, TwoRunsInARowReportOnlyTheSecond) {
    const SearchToPrint first = employers(3);
    EXPECT_TRUE(run({PrintFormat::Summary, PrintSort::Name, false, 1}, first));
    // Deleting employer 0 leaves employer 1 and the marked employer 2, so the second run writes
    // one row.
    openState()->execute("DELETE FROM PRIME WHERE FILE = '0000000'");
    EXPECT_TRUE(run({PrintFormat::Summary, PrintSort::Name, false, 1}, {first.search, first.title, 2}));
    const QVector<Row> rows = reportRows("PRIME");
    // One row, not four, shows the working copy is emptied before each run.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["NAME1"], "EMPLOYER 1");
}

// print hands the engine the list, and the expected open line carries "(list disabled)", so the
// list is disabled while the report opens. After each return, success or failure, it must be
// enabled again.
class PrintOneRecord : public PrintRun {
protected:
    bool print(const QString& file, const QString& sequence) {
        engine.watched = &list;
        const bool printed = printRecord(file, sequence, dataSet, folder(), engine, &list);
        EXPECT_TRUE(list.isEnabled());
        EXPECT_FALSE(ui::hourglassShown());
        return printed;
    }
    QWidget list;
};

TEST_F(PrintOneRecord, PrintsTheRecordWhateverItsOmitMark) {
    for (const QString code : {"PA", "NY"}) {
        makeState(code);
        // Two records share one file number. Only sequence 01 is asked for, and its Omit is Y.
        addEmployer({{"FILE", "12345 789"}, {"SEQUENCE", "01"}, {"NAME1", "ACME"}, {"Omit", "Y"}});
        addEmployer({{"FILE", "12345 789"}, {"SEQUENCE", "02"}, {"NAME1", "OTHER"}, {"Omit", " "}});
        engine = RecordingEngine();
        EXPECT_TRUE(print("12345 789", "01"));
        EXPECT_EQ(engine.calls,
                  QStringList(
                      {"open " + QString(code == "NY" ? "VKPRTANY.RPT" : "VKPRTALL.RPT") + " (list disabled)",
                       "table 1 copy", "table 2 copy", "formula SEARCHNAME=Print Record",
                       "formula STATE=" + code, "print 1"}));
        // The document name is built from the record's name, file and sequence, not from a search
        // title.
        EXPECT_EQ(engine.documentName(), "ACME 12345 789-01") << "not the whole search's name";
        const QVector<Row> rows = reportRows("PRIME");
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0]["NAME1"], "ACME");
        EXPECT_EQ(reportRows("CLASS").size(), 1);
    }
}

TEST(PrintRecordName, TheRecordsNameAndFileNumberAsAFileName) {
    // Trailing blanks are trimmed, and the name and file number are joined by a space, with "-"
    // before the sequence.
    EXPECT_EQ(recordDocumentName("CAMPBELL & GARCIA INC.   ", "1059359", "01"),
              "CAMPBELL & GARCIA INC. 1059359-01");
    // The slash becomes a space, while the colon, quotes and tab are dropped. The file number
    // keeps its inner blanks and loses the trailing one.
    EXPECT_EQ(recordDocumentName("A/B ROOFING: \"BEST\"\t", "104 56 16 ", "02"),
              "A B ROOFING BEST 104 56 16-02");
    // An empty name leaves no leading space.
    EXPECT_EQ(recordDocumentName("", "1234567", "01"), "1234567-01");
}

TEST_F(PrintOneRecord, FailuresSaySoAndLeaveTheListUsable) {
    addEmployer({{"FILE", "1234567"}, {"SEQUENCE", "01"}, {"NAME1", "ACME"}, {"Omit", " "}});
    // Each entry gives a label, the step the engine refuses (empty for none), the message expected
    // and the calls logged.
    const std::tuple<const char*, QString, QString, QStringList> cases[] = {
        {"gone", "", "This company is no longer in the data set, so nothing was printed.", {}},
        {"not loading",
         "open",
         "The Report File (VKPRTALL.RPT) Is Missing or Not Loading\n\nthe engine gave up",
         {"open VKPRTALL.RPT (list disabled)"}},
        {"printer failing",
         "print",
         "The record could not be printed.\n\nthe engine gave up",
         {"open VKPRTALL.RPT (list disabled)", "table 1 copy", "table 2 copy",
          "formula SEARCHNAME=Print Record", "formula STATE=PA", "print 1"}},
    };
    for (const auto& [what, failOn, message, calls] : cases) {
        engine = RecordingEngine();
        engine.failOn = failOn;
        ScriptedMsgBoxes boxes;
        boxes.expect(message, ui::vbOK);
        // Sequence 02 was never added, so the record is looked up and missed before the engine is
        // called.
        EXPECT_FALSE(print("1234567", QString(what) == QLatin1String("gone") ? "02" : "01")) << what;
        EXPECT_EQ(engine.calls, calls) << what;
    }
    // No template: the Part's own message, nothing opened.
    QFile::remove(path("REPORT.MDB"));
    engine = RecordingEngine();
    ScriptedMsgBoxes boxes;
    boxes.expect(
        "VKLIST PRINTCUR CANNOT FIND SYSTEM DIRECTORY!\nREPORT.MDB is missing from the program folder " +
            folder() + ".",
        ui::vbOK);
    EXPECT_FALSE(print("1234567", "01"));
    EXPECT_TRUE(engine.calls.isEmpty());
}

// The form tests reuse the print-run fixture as it is.
class PrintForm : public PrintRun {};

TEST_F(PrintForm, OptionsReachTheRunAndTheFormCloses) {
    const SearchToPrint search = employers(3);
    VKPRINT form(search, dataSet, folder(), engine);
    EXPECT_EQ(form.windowTitle(), "Print Lookup Information");
    // These choices are made before the form is shown. The script then sees which of them showing
    // the form resets and which it keeps.
    form.SUMMARY->setChecked(true);
    form.NAME1->setChecked(false);
    form.ZIP->setChecked(true);
    form.COPIES->setText("7");
    testsupport::ModalScript script;
    script.expect<VKPRINT>([&](VKPRINT&) {
        // Activation: detail and one copy, whatever was chosen before.
        EXPECT_TRUE(form.FULL->isChecked());
        EXPECT_EQ(form.COPIES->text(), "1");
        EXPECT_TRUE(form.ZIP->isChecked());
        form.SUMMARY->setChecked(true);
        form.COPIES->setText("12");
        // A close that comes while the run turns the event loop waits for the run, as Cancel does.
        QTimer::singleShot(0, &form, [&] { EXPECT_FALSE(form.close()); });
        // Clicking Command1 runs the print before click returns. Three companies are gathered and
        // two written, because employer 2 is marked.
        form.Command1->click();
        EXPECT_EQ(form.Label1->text(), "Gathering information on 3 companies");
        EXPECT_EQ(form.SHOWCOUNT->text(), "2");
        EXPECT_FALSE(form.isVisible());
        return form.result();
    });
    // The dialog result from inside the script is the one showModal returns, and the run used the
    // last choices: Summary and 12 copies.
    EXPECT_EQ(form.showModal(), QDialog::Accepted);
    EXPECT_EQ(engine.calls.first(), "open VKPRTSUM.RPT");
    EXPECT_EQ(engine.calls.last(), "print 12");
    EXPECT_TRUE(form.printed());
}

TEST_F(PrintForm, WindowHidesCopiesWithoutMovingAControlAndCopiesOutOfRangeAreRefused) {
    const SearchToPrint search = employers(3);
    VKPRINT form(search, dataSet, folder(), engine);
    form.show();
    // Events are processed first, so the layout has settled. The form's own rectangle is listed,
    // then the two output buttons and both commands in form coordinates.
    const auto places = [&form] {
        QCoreApplication::processEvents();
        QList<QRect> r{form.rect()};
        for (QWidget* w :
             std::initializer_list<QWidget*>{form.POUTPUT[0], form.POUTPUT[1], form.Command1, form.Command2})
            r << QRect(w->mapTo(&form, QPoint()), w->size());
        return r;
    };
    const QList<QRect> withPrinter = places();
    // Choosing the second output hides the copies box, its label and the setup button, while the
    // other controls keep their places.
    form.POUTPUT[1]->setChecked(true);
    EXPECT_FALSE(form.COPIES->isVisible());
    EXPECT_FALSE(form.LCOPIES->isVisible());
    EXPECT_FALSE(form.SETUPCMD->isVisible());
    EXPECT_EQ(places(), withPrinter) << "a click back on Printer lands where Printer was";
    form.POUTPUT[0]->setChecked(true);
    EXPECT_TRUE(form.COPIES->isVisible());
    // Both zero and an empty box get the same message. The engine is never called, and Cancel
    // stays usable.
    for (const char* copies : {"0", ""}) {
        form.COPIES->setText(copies);
        ScriptedMsgBoxes boxes;
        boxes.expect("Enter a number of copies from 1 to 999.", ui::vbOK);
        form.Command1->click();
        EXPECT_TRUE(engine.calls.isEmpty());
        EXPECT_TRUE(form.Command2->isEnabled());
    }
    form.COPIES->setText("1000"); // the box takes three digits
    EXPECT_EQ(form.COPIES->text(), "100");
    // Cancel hides the form without asking the engine for anything.
    form.Command2->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(engine.calls.isEmpty());
}

} // namespace
