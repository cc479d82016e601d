/*
 * Reads a saved search from the workspace folder and checks it with verifyLookups. It builds its
 * SQL only when both the read and the check pass, and a failed read or check shows its warning and
 * returns at once with ok still false. The caller can therefore tell a refusal already reported to
 * the user from a search that is ready to run. copySqlIfMarked runs only after a successful build.
 */
#include "search/search_run.h"

#include "platform/files/folders.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/msgbox.h"
#include "search/search_file.h"
#include "search/sql_builder.h"

namespace search {

PreparedSearch prepareSearch(const QString& folder, const QString& fileName, const QString& state,
                             bool copyMarked) {
    PreparedSearch run;
    QString error;
    if (fileName.isEmpty()) // a tab without a search: nothing to run
        return run;
    if (!readSearchFile(files::joinPath(folder, fileName), &run.lookups, &error)) {
        ui::MsgBox(error, ui::vbOKOnly | ui::vbExclamation);
        return run;
    }
    const QString warning = verifyLookups(run.lookups, state);
    if (!warning.isEmpty()) {
        ui::MsgBox(warning, ui::vbOKOnly | ui::vbExclamation, QString::fromLatin1(kVerifyTitle));
        return run;
    }
    run.search = buildSearch(run.lookups);
    // The box is only information: the search still runs, with ok set below.
    if (run.search.whereClause().isEmpty()) ui::MsgBox(QStringLiteral("ALL RECORDS SELECTED"), ui::vbOKOnly);
    copySqlIfMarked(copyMarked, run.search.text());
    run.ok = true;
    return run;
}

void copySqlIfMarked(bool copyMarked, const QString& sql) {
    if (!copyMarked) return;
    ui::setClipboardText(sql);
    ui::MsgBox(sql, ui::vbOKOnly);
}

} // namespace search
