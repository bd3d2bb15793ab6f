/*
 * Prepares a report from the shared connection, then either shows it in the layout's viewer window
 * or sends it straight to the current print target. Preparing fills the header labels from the
 * Info table and the logo from the workstation's logo folder before rendering. A SqlError raised
 * while loading leaves the viewer untouched, because Prepare runs before any viewer is fetched.
 */
#include "common/report/showreport.h"
#include "common/helpers.h"
#include "common/report/engine.h"
#include "common/report/printing.h"
#include "common/report/viewer.h"
#include "common/session.h"
#include "common/workstation.h"
#include <QDir>
#include <QFile>

namespace qm::report {

QString LogoFile()
{
    const QDir mono(workstation::logoFolder());
    // The .jpg name is tried first, so it wins when both files exist. With neither file, the empty
    // result leaves the logo label as it was.
    for (const char *name : {"VodoVodu.jpg", "VodoVodu.jpeg"})
        if (QFile::exists(mono.filePath(QString::fromLatin1(name))))
            return mono.filePath(QString::fromLatin1(name));
    return {};
}

PageModel Prepare(Layout &layout, const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                  bool fillHeader, bool putLogo)
{
    if (fillHeader) {
        const char *const names[] = {"LbComp", "LbAdd1", "LbTel"};
        // Info rows 1, 2 and 3 feed LbComp, LbAdd1 and LbTel in that order, with one lookup each
        // per call.
        for (int nbr = 1; nbr <= 3; ++nbr)
            layout.setLabel(QString::fromLatin1(names[nbr - 1]),
                            LookupValue(db, QStringLiteral("Info"), QStringLiteral("Valu1"), QStringLiteral("NBR = ?"), {nbr})
                                .toString());
    }
    if (putLogo) {
        const QString logo = LogoFile();
        if (!logo.isEmpty())
            layout.setLabel(QStringLiteral("mono"), logo);
    }
    return render(layout, load(db, sql, binds));
}

void ShowReport(Layout &layout, const QString &sql, const QVariantList &binds, bool fillHeader, bool putLogo)
{
    const Session &s = Session::instance();
    const PageModel model = Prepare(layout, s.Conn(), sql, binds, fillHeader, putLogo);
    ReportViewer *viewer = ReportViewer::forLayout(layout.name);
    viewer->hide();
    // The viewer takes the new model even when the report then prints directly, so the window
    // holds the latest pages if it is shown later.
    viewer->setModel(model);
    const bool invoice = layout.name.compare(QLatin1String("rptInvL"), Qt::CaseInsensitive) == 0
                         || layout.name.compare(QLatin1String("rptInvT"), Qt::CaseInsensitive) == 0;
    // Only the two invoice layouts, matched without regard to case, honour PrintDirect; every
    // other layout is previewed.
    if (invoice && s.PrintDirect) {
        PrintTarget::current().print(model);
        return;
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void PrintReport(Layout &layout, const QString &sql, const QVariantList &binds, bool fillHeader, bool putLogo)
{
    const PageModel model = Prepare(layout, Session::instance().Conn(), sql, binds, fillHeader, putLogo);
    // Only a viewer that already exists is updated and hidden; printing creates none.
    if (ReportViewer *viewer = ReportViewer::existing(layout.name)) {
        viewer->setModel(model);
        viewer->hide();
    }
    PrintTarget::current().print(model);
}

} // namespace qm::report
