/*
 * Runs a report through the engine for the report control's procedures and hosts its preview
 * window. RunReportControl fills a ReportControl from the criteria form: copies for the printer,
 * or a new PRNTVIEW host for the window. It then calls Action, which opens the report file, points
 * its tables, sets its formulas and prints or previews. WaitForReportView then blocks until that
 * preview goes away and closes the criteria form. The parameters, the status and the last preview
 * host live in one RequestState shared by every dmrsReport, so an object made later sees what an
 * earlier one set.
 */
#include "printing/report_request.h"

#include "platform/failure.h"
#include "platform/ui/cursor.h"
#include "platform/ui/events.h"
#include "platform/ui/msgbox.h"
#include "printing/report_engine.h"

#include <QChildEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>

#include <array>
#include <cmath>
#include <stdexcept>

namespace printing {

namespace {

// Shared by every request object, as the report control's procedures see them.
struct RequestState {
    // One slot per parameter index; Parameter and setParameter reach them only after checkIndex.
    std::array<QVariant, kReportParameters> parameters;
    // 0 while idle or finished, kReportRunFailed after Action threw; RunReportControl,
    // WaitForReportView, Go and each new dmrsReport reset it to 0.
    long status = 0;
    QPointer<PRNTVIEW> view; // the host of the last run to the window
};

RequestState& state() {
    static RequestState s;
    return s;
}

void checkIndex(int idx) {
    if (idx < 0 || idx >= kReportParameters)
        throw std::out_of_range("report parameter " + std::to_string(idx) + " is out of range 0 to 20");
}

} // namespace

void ReportControl::Action() {
    // Stays NotStarted if opening the file, pointing a table or setting a formula throws below.
    status_ = JobStatus::NotStarted;
    engine_.open(ReportFileName);
    // DataFiles[0] goes to table 1, DataFiles[1] to table 2 and so on: the engine counts tables
    // from 1.
    for (int i = 0; i < DataFiles.size(); ++i)
        engine_.setTableLocation(i + 1, DataFiles[i]);
    for (const QString& f : Formulas) {
        const FormulaAssignment a = splitFormula(f);
        engine_.setFormula(a.name, a.text);
    }
    if (destination == Destination::Window) {
        engine_.previewIn(WindowParent);
        status_ = JobStatus::Done;
    } else {
        // Only the printer path can end Cancelled; a preview always counts as Done.
        status_ = engine_.print(CopiesToPrinter) ? JobStatus::Done : JobStatus::Cancelled;
    }
}

// Splits at the first '=', so the text may itself hold '='; e.g. SEARCHNAME = "North" gives the
// name SEARCHNAME and the text North. Quotes come off only when they both open and close the text;
// with no '=' the whole trimmed string is the name and the text is empty.
FormulaAssignment splitFormula(const QString& formula) {
    const qsizetype eq = formula.indexOf(QLatin1Char('='));
    if (eq < 0) return {formula.trimmed(), QString()};
    QString text = formula.mid(eq + 1).trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return {formula.left(eq).trimmed(), text};
}

// Reads the longest number at the start, so "2.6 copies" reads 2.6 and prints 3 after rounding;
// text with no leading number, such as "abc" or "", gives 1.
int copiesFromText(const QString& text) {
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('+') || t[end] == QLatin1Char('-'))) ++end;
    // Only ASCII digits 0 to 9 count; isDigit alone also accepts the digits of other scripts.
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
        ++end;
    if (end < t.size() && t[end] == QLatin1Char('.')) {
        ++end;
        while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
            ++end;
    }
    bool ok = false;
    const double value = t.left(end).toDouble(&ok);
    if (!ok) return 1;
    // A copies box's number is not trusted: none and a negative one print once, a huge one 999.
    const double rounded = std::nearbyint(std::clamp(value, 1.0, double(kMaxCopies)));
    return int(rounded);
}

PRNTVIEW::PRNTVIEW(QWidget* area) : area_(area) {
    // Closing the host deletes it, and every QPointer to it, in state() or in callers, becomes
    // null.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 760);
}

PRNTVIEW::~PRNTVIEW() {
    // The preview goes with the host; its going must not call back into a host half destroyed.
    if (preview_) preview_->disconnect(this);
}

void PRNTVIEW::showHost() {
    // In an MDI area the host lives in a sub window, added only once even if showHost runs again;
    // elsewhere it becomes a top-level window owned by the area.
    if (auto* mdi = qobject_cast<QMdiArea*>(area_.data())) {
        if (!qobject_cast<QMdiSubWindow*>(parentWidget())) {
            QMdiSubWindow* sub = mdi->addSubWindow(this);
            sub->setAttribute(Qt::WA_DeleteOnClose);
        }
        parentWidget()->show();
    } else {
        if (area_ && !parentWidget()) setParent(area_, Qt::Window);
        show();
    }
    fitPreview();
}

// Closes whichever frame is outermost: the sub window, which deletes the host with it, or the host
// itself.
void PRNTVIEW::closeHost() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void PRNTVIEW::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if (event->type() == QEvent::ChildPolished && event->child() == preview_) fitPreview();
    if (event->type() != QEvent::ChildAdded || preview_ || !event->child()->isWidgetType()) return;
    // The first child widget is the preview (still being made here; it is fitted once polished).
    preview_ = static_cast<QWidget*>(event->child());
    // Destroying the preview tells waiters through previewGone and closes the host; the
    // destructor's disconnect keeps this from running when the host goes first.
    connect(preview_, &QObject::destroyed, this, [this] {
        emit previewGone();
        closeHost();
    });
}

void PRNTVIEW::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitPreview();
}

void PRNTVIEW::fitPreview() {
    if (preview_) preview_->setGeometry(rect());
}

// Returns true when the report was printed or its preview host shown, and false after a failure
// reported in a message box or a cancelled print.
bool RunReportControl(ReportControl& control, const CriteriaForm& form) {
    ui::setHourglass();
    state().status = 0;
    QPointer<PRNTVIEW> host;
    if (form.printer->isChecked()) {
        control.CopiesToPrinter = copiesFromText(form.copies->text());
        control.destination = ReportControl::Destination::Printer;
    } else {
        control.destination = ReportControl::Destination::Window;
        // Made before Action so the engine can build its preview inside it; it is shown only after
        // Action succeeds.
        host = new PRNTVIEW(control.HostArea);
        host->setWindowTitle(form.form->windowTitle() + QStringLiteral(" - View "));
        control.WindowParent = host;
        state().view = host;
    }
    try {
        control.Action();
    } catch (const std::exception& e) {
        state().status = kReportRunFailed;
        delete host.data(); // never shown
        ui::setDefaultPointer();
        ui::MsgBox(QStringLiteral("An error has occurred printing this report. (") + platform::reasonOf(e) +
                       QLatin1Char(')'),
                   ui::vbOKOnly | ui::vbCritical, form.form->windowTitle());
        return false;
    }
    // Only the printer path can end Cancelled, so no host exists here to delete.
    if (control.Status() == ReportControl::JobStatus::Cancelled) {
        // Nothing was printed, so there is nothing to wait for; the form can be used again.
        ui::setDefaultPointer();
        state().status = 0;
        return false;
    }
    // The criteria form is disabled only when the run went through; a failure or a cancel leaves
    // it usable.
    form.form->setEnabled(false);
    if (host) host->showHost();
    ui::setDefaultPointer();
    return true;
}

// In window mode, waits in a local event loop while the last host still holds a preview.
// previewGone ends the wait when the preview closes. destroyed ends it when the host closes first,
// since ~PRNTVIEW disconnects the preview and previewGone never comes. Unless mode is
// DO_NOT_UNLOAD, it then closes the criteria form if that still exists and resets the status.
void WaitForReportView(const CriteriaForm& form, const QString& mode) {
    QPointer<QWidget> criteria = form.form;
    if (form.window->isChecked()) {
        QPointer<PRNTVIEW> host = state().view;
        if (host && host->preview()) {
            QEventLoop loop;
            QObject::connect(host, &PRNTVIEW::previewGone, &loop, &QEventLoop::quit);
            QObject::connect(host, &QObject::destroyed, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    if (mode != QLatin1String("DO_NOT_UNLOAD")) {
        if (criteria) criteria->close();
        state().status = 0;
    }
}

dmrsReport::dmrsReport(ReportForms& forms) : forms_(forms) {
    state().status = 0;
}

// Every dmrsReport reads the same shared slots; an index outside 0 to kReportParameters - 1 throws
// std::out_of_range.
QVariant dmrsReport::Parameter(int Idx) const {
    checkIndex(Idx);
    return state().parameters[size_t(Idx)];
}

void dmrsReport::setParameter(int Idx, const QVariant& NewVal) {
    checkIndex(Idx);
    state().parameters[size_t(Idx)] = NewVal;
}

long dmrsReport::Status() const {
    return state().status;
}

// Null once the last host has been deleted, since the state holds it through a QPointer.
QWidget* dmrsReport::ViewhWnd() const {
    return state().view;
}

// VKPRTALL, VKPRTANY and VKPRTSUM open the print options form, and VKSINGLE the single record
// form; any other name only processes pending events and leaves the status at 0.
void dmrsReport::Go(const QString& DMRptName) {
    state().status = 0;
    // The summary has no criteria form of its own: it is one of the print options form's formats.
    if (DMRptName == QLatin1String("VKPRTALL") || DMRptName == QLatin1String("VKPRTANY") ||
        DMRptName == QLatin1String("VKPRTSUM")) {
        criteria_ = forms_.showPrintOptions();
    } else if (DMRptName == QLatin1String("VKSINGLE")) {
        criteria_ = forms_.showSingleRecord();
    } else {
        ui::doEvents();
        state().status = 0;
    }
}

} // namespace printing
