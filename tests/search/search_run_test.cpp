// Running a saved search from its file: messages and the "Copy SQL to Clipboard" mark.
#include "search/search_run.h"

#include "search_test_support.h"
#include "support/scripted_msgbox.h"

#include "platform/ui/msgbox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>

using namespace search;
using searchtest::line;
using searchtest::writeBytes;

// The ZIP line is written excluded, and the expected SQL puts its NOT BETWEEN first, with the
// included county in parentheses after it.
TEST(SearchRun, PreparedFromTheFileAndCopiedOnlyWithTheMark) {
    QTemporaryDir dir;
    writeBytes(dir.filePath("SEARCH1.VKD"), line("North", "County", "001", "005", "COUNTY") +
                                                line("North", "Zip Code", "19000", "19099", "ZIP", true));
    writeBytes(dir.filePath("UNTITLED.VKD"), line("UNTITLED", "New Records", "", "", "NEWREC"));
    const QString sql =
        "SELECT * FROM PRIME WHERE ZIP NOT BETWEEN '19000' AND '19099' AND (COUNTY BETWEEN '001' AND '005')";
    // The clipboard is primed so that any copy made without the mark shows.
    QGuiApplication::clipboard()->setText("before");
    testsupport::ScriptedMsgBoxes boxes;
    // Without the mark no box is expected, and the clipboard keeps "before".
    PreparedSearch run = prepareSearch(dir.path(), "SEARCH1.VKD", "PA", false);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.lookups.size(), 2);
    EXPECT_EQ(run.search.text(), sql);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

    boxes.expect(sql, ui::vbOK); // the mark is set: the SQL is shown and copied
    EXPECT_EQ(prepareSearch(dir.path(), "SEARCH1.VKD", "PA", true).search.text(), sql);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), sql);

    // A NEWREC lookup with empty bounds gives the whole table, announced by a box.
    boxes.expect("ALL RECORDS SELECTED", ui::vbOK);
    run = prepareSearch(dir.path(), "UNTITLED.VKD", "PA", false);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.search.text(), "SELECT * FROM PRIME");
    // Every box shown in this test is OK-only.
    for (const auto& shown : boxes.shown())
        EXPECT_EQ(shown.style, ui::vbOKOnly);
}

TEST(SearchRun, RefusedSearches) {
    QTemporaryDir dir;
    // In order: an NJ-only field run for PA, a MOD bound carrying SQL text, a line cut short, a
    // file that is never written (SEARCH4) and a bound holding a NUL byte.
    writeBytes(dir.filePath("SEARCH1.VKD"), line("NJ", "NJ A/R Only", "0795", "1299", "NJARONLY"));
    writeBytes(dir.filePath("SEARCH2.VKD"), line("Bad", "Experience Mod.", "1) OR (1=1", "2", "MOD"));
    writeBytes(dir.filePath("SEARCH3.VKD"), "\"Bad\",\"County\"\r\n");
    // The length 41 is given so the embedded NUL is kept; built from the plain string, the bytes
    // would end at it.
    writeBytes(dir.filePath("SEARCH5.VKD"), QByteArray("\"Bad\",\"Zip Code\",\"1\0\",\"2\",\"ZIP\",#FALSE#\r\n", 41));
    testsupport::ScriptedMsgBoxes boxes;
    // The boxes are expected in the order the files are tried below.
    boxes
        .expect("This lookup contains a field that can only be used with the state of NJ!", ui::vbOK,
                "Parameter Verification")
        .expectContaining("Experience Mod.", ui::vbOK, "Parameter Verification")
        .expectContaining("SEARCH3.VKD", ui::vbOK)
        .expectContaining("SEARCH4.VKD", ui::vbOK)
        .expectContaining("SEARCH5.VKD cannot be read. Line 1 holds a control character.", ui::vbOK);
    for (const char* file : {"SEARCH1.VKD", "SEARCH2.VKD", "SEARCH3.VKD", "SEARCH4.VKD", "SEARCH5.VKD"})
        EXPECT_FALSE(prepareSearch(dir.path(), file, "PA", true).ok) << file;
    // Only the NJ refusal is checked for its exclamation style.
    EXPECT_EQ(boxes.shown()[0].style, ui::vbOKOnly | ui::vbExclamation);
    // A tab without a search runs nothing and says nothing.
    EXPECT_FALSE(prepareSearch(dir.path(), "", "PA", true).ok);
}
