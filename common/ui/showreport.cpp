/*
 * Runs a report's statement through Prepare and sends the pages either to the layout's single
 * preview window or straight to the current PrintTarget. ShowPrepared skips the statement and
 * shows pages already built.
 */
#include "common/ui/showreport.h"
#include "common/report/engine.h"
#include "common/ui/printing.h"
#include "common/ui/viewer.h"
#include "common/session.h"

namespace qm::report {

void ShowReport(Layout &layout, const QString &sql, const QVariantList &binds, bool fillHeader, bool putLogo)
{
    const Session &s = Session::instance();
    const PageModel model = Prepare(layout, s.Conn(), sql, binds, fillHeader, putLogo);
    ReportViewer *viewer = ReportViewer::forLayout(layout.name);
    // Hidden while the new pages go in. It is shown again below, unless an invoice prints
    // directly, in which case it stays hidden.
    viewer->hide();
    viewer->setModel(model);
    // The two invoice layouts, matched in any letter case.
    const bool invoice = layout.name.compare(QLatin1String("rptInvL"), Qt::CaseInsensitive) == 0
                         || layout.name.compare(QLatin1String("rptInvT"), Qt::CaseInsensitive) == 0;
    if (invoice && s.PrintDirect) {
        PrintTarget::current().print(model);
        return;
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void ShowPrepared(const Layout &layout, const PageModel &model)
{
    ReportViewer *viewer = ReportViewer::forLayout(layout.name);
    viewer->hide();
    viewer->setModel(model);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void PrintReport(Layout &layout, const QString &sql, const QVariantList &binds, bool fillHeader, bool putLogo)
{
    const PageModel model = Prepare(layout, Session::instance().Conn(), sql, binds, fillHeader, putLogo);
    // Only a window that already exists is updated, with the printed pages, and kept hidden; none
    // is made.
    if (ReportViewer *viewer = ReportViewer::existing(layout.name)) {
        viewer->setModel(model);
        viewer->hide();
    }
    PrintTarget::current().print(model);
}

} // namespace qm::report
