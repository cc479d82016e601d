#include "results/detail_rules.h"

#include "dataset/data_set.h"
#include "results/panel_rules.h"

#include <QLocale>

#include <cmath>

namespace results {

QString njarDateText(const QVariant& njar) {
    const QString text = dataset::njarMonthYear(njar);
    return text.isEmpty() ? QStringLiteral("/") : text;
}

StampedNote stampNote(const QString& previous, const QString& dateText, const QString& lineBreak) {
    const QString head = dateText + QStringLiteral(" - ");
    return {head + lineBreak + previous, int(head.size())};
}

QString withoutUntypedStamps(const QString& note, const QVector<Stamping>& stampings) {
    if (stampings.isEmpty()) return note;
    const QString& original = stampings.first().before;
    // Blanks and line breaks typed at a stamp say nothing either.
    const auto words = [](QStringView text) {
        qsizetype i = 0;
        while (i < text.size() && text[i].isSpace())
            ++i;
        return text.mid(i);
    };
    // The stamps were put on top of the note as it was: their lines are looked for only above
    // what is left of it, so a stamp the user kept from an earlier visit is never taken for one.
    qsizetype kept = 0;
    while (kept < note.size() && kept < original.size() &&
           note[note.size() - 1 - kept] == original[original.size() - 1 - kept])
        ++kept;
    const qsizetype above = note.size() - kept;
    struct Line {
        qsizetype start, afterStamp;
    };
    QVector<Line> stamped; // newest first, as they stand
    qsizetype next = stampings.size() - 1;
    for (qsizetype at = 0; at < above && next >= 0;) {
        const qsizetype end = note.indexOf(QLatin1Char('\n'), at);
        const QString head = stampings[next].stamp.trimmed();
        if (QStringView(note).mid(at, (end < 0 ? note.size() : end) - at).startsWith(head)) {
            stamped.append({at, at + head.size()});
            --next;
        }
        if (end < 0) break;
        at = end + 1;
    }
    // What was typed after a stamp runs to the next stamp; after the oldest, it is what the note
    // has become, untyped while that is still the note as it was.
    QString result;
    qsizetype copied = 0;
    for (qsizetype k = 0; k < stamped.size(); ++k) {
        const bool oldest = k + 1 == stamped.size();
        const qsizetype end = oldest ? note.size() : stamped[k + 1].start;
        const QStringView typed = QStringView(note).mid(stamped[k].afterStamp, end - stamped[k].afterStamp);
        if (oldest ? words(typed) != words(original) : !words(typed).isEmpty()) continue;
        result += QStringView(note).mid(copied, stamped[k].start - copied);
        if (oldest) result += original;
        copied = end;
    }
    result += QStringView(note).mid(copied);
    return result;
}

QString todayShortDate() {
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

PanelRefresh moreInfoPanelRefresh(const FieldReader& field) {
    PanelRefresh r;
    // The second name line follows the search tab's threshold (ten blanks and "!") on every tab.
    r.addressLines = addressLines(field, PanelTab::Search);
    // A user value replaces the stored one whenever it holds a character, even a blank.
    auto pick = [&](const char* stored, const char* user) {
        const QString u = field(QLatin1String(user)).toString();
        return u.isEmpty() ? field(QLatin1String(stored)).toString() : u;
    };
    r.PHONE = pick("PHONE", "UserPhone");
    r.txtFax = pick("FAX", "UserFax");
    r.CONTACT = pick("CONTACT", "UserContact");
    r.TITLE = pick("TITLE", "UserTitle");
    return r;
}

} // namespace results
