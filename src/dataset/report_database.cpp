/*
 * Builds the tables of the report database and keeps each running copy's working copy of its
 * template. createReportTables lays out PRIME as fixed text columns, then the numbered ISSUE,
 * EFFECTIVE, EXPIRE and MOD slots, then the remaining fields, and CLASS as FILE, SEQUENCE and
 * three columns per class slot. It only creates tables, so the database it is given must not have
 * them yet. workingCopyPath finds this copy's own folder under the temporary folder, and
 * replaceWorkingCopy copies the program folder's template to that path.
 */
#include "dataset/report_database.h"

#include "platform/dao/dao.h"
#include "platform/files/atomic_file.h"
#include "platform/files/folders.h"
#include "platform/locks/run_folder.h"

namespace dataset {

QString reportDatabaseName() {
    return QStringLiteral("REPORT.MDB");
}

void createReportTables(dao::Database& db) {
    using dao::ColumnDef;
    // Text columns carry their size; typed columns pass size 0 because their type fixes the width.
    auto text = [](const char* name, int size) {
        return ColumnDef{QString::fromLatin1(name), QStringLiteral("TEXT"), size};
    };
    auto typed = [](const QString& name, const char* type) {
        return ColumnDef{name, QString::fromLatin1(type), 0};
    };

    // Wide enough for every data set (New York's file numbers have nine characters) and for the
    // ZIP code with its extension.
    QVector<ColumnDef> prime = {
        text("FILE", 9),       text("SEQUENCE", 2),   text("NAME1", 40),      text("NAME2", 38),
        text("STREET", 40),    text("CITY", 22),      text("ZIP", 10),        text("PHONE", 12),
        text("FAX", 12),       text("AREA", 3),       text("SIC", 4),         text("COUNTY", 3),
        text("EMPLOYEES", 1),  text("SALES", 1),      text("COUNTYNAME", 30), text("CONTACT", 30),
        text("User1", 50),     text("User2", 50),     text("User3", 50),      text("ST", 2),
        text("TITLE", 30),     text("UserPhone", 12), text("UserFax", 12),    text("UserContact", 30),
        text("UserTitle", 30), text("Omit", 1),
    };
    // Families go one after another, each with slots 0 to 19: ISSUE0 to ISSUE19, then EFFECTIVE,
    // EXPIRE and MOD, 80 columns in all, MOD as DOUBLE and the rest as DATE. The unnumbered EXPIRE
    // appended next cannot collide with EXPIRE0 to EXPIRE19.
    for (const char* family : {"ISSUE", "EFFECTIVE", "EXPIRE", "MOD"})
        for (int i = 0; i < kModSlots; ++i)
            prime.append(typed(QString::fromLatin1(family) + QString::number(i),
                               qstrcmp(family, "MOD") == 0 ? "DOUBLE" : "DATE"));
    // Month x 100 + day: a number, so that sorting on it follows the calendar.
    prime.append(typed(QStringLiteral("EXPIRE"), "LONG"));
    prime += {text("EMPDESC", 50), text("SICDESC", 50), text("SALESDESC", 50),
              typed(QStringLiteral("NOTES"), "MEMO"), text("ARESTPREM", 7), text("ARTOTPREM", 7),
              text("ARTOTLOSS", 7), text("NJPPAP", 3), text("NJCCPAP", 3),
              // "MM/YY" from the print writers, the stored number from the export's expiry pass.
              text("NJAR", 5), typed(QStringLiteral("ADDRESSES"), "MEMO"),
              typed(QStringLiteral("REVISED"), "YESNO"), typed(QStringLiteral("INTERSTATE"), "YESNO")};
    db.createTable(QStringLiteral("PRIME"), prime);

    QVector<ColumnDef> classes = {text("FILE", 9), text("SEQUENCE", 2)};
    // For slots 0 to 20 this adds CLASS0, CLASSDESC0 and CLASSLOSS0 up to CLASSLOSS20: 63 columns
    // after FILE and SEQUENCE.
    for (int i = 0; i < kClassSlots; ++i) {
        const QString n = QString::number(i);
        classes += {ColumnDef{QStringLiteral("CLASS") + n, QStringLiteral("TEXT"), 4},
                    ColumnDef{QStringLiteral("CLASSDESC") + n, QStringLiteral("TEXT"), 50},
                    typed(QStringLiteral("CLASSLOSS") + n, "DOUBLE")};
    }
    db.createTable(QStringLiteral("CLASS"), classes);
}

QString workingCopyPath(QString* why) {
    const QString folder = files::GetTempDir(why);
    // Each running copy of the program has its own: two copies of one user print at the same time.
    const QString own = folder.isEmpty() ? QString() : locks::runFolder(folder, why);
    return own.isEmpty() ? QString() : own + reportDatabaseName();
}

bool replaceWorkingCopy(const QString& programFolder, QString* error) {
    auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    QString why;
    const QString target = workingCopyPath(&why);
    // why already holds the reason from workingCopyPath.
    if (target.isEmpty()) return fail(why);
    if (!files::existsNoCase(programFolder, reportDatabaseName()))
        return fail(QStringLiteral("%1 is missing from the program folder %2.")
                        .arg(reportDatabaseName(), programFolder));
    // The file's name is looked up without regard to case so that the copy uses the name as it is
    // stored on disk.
    const QString source = files::findFileNoCase(programFolder, reportDatabaseName());
    // An empty reason means the copy took the target's place; the target gets owner read and write
    // permissions only.
    if (const QString reason =
            files::copyIntoPlace(source, target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        !reason.isEmpty())
        return fail(reason);
    return true;
}

} // namespace dataset
