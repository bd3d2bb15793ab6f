/*
 * Fills a layout's header labels from the cafe settings and its logo label from the workstation
 * logo, then renders rows. The rows are either loaded by a statement, which loads and forwards to
 * the data form, or supplied ready made.
 */
#include "common/report/prepare.h"
#include "common/cafesettings.h"
#include "common/report/engine.h"
#include "common/logo.h"

namespace qm::report {

PageModel Prepare(Layout &layout, const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                  bool fillHeader, bool putLogo)
{
    return Prepare(layout, db, load(db, sql, binds), fillHeader, putLogo);
}

PageModel Prepare(Layout &layout, const QSqlDatabase &db, const Data &data, bool fillHeader, bool putLogo)
{
    // Labels the layout lacks are passed over, since setLabel then just returns false. The layout
    // is changed in place, so the caller's copy keeps these captions.
    if (fillHeader) {
        const CafeSettings settings(db);
        layout.setLabel(QStringLiteral("LbComp"), settings.cafeName());
        layout.setLabel(QStringLiteral("LbAdd1"), settings.address());
        layout.setLabel(QStringLiteral("LbTel"), settings.phone());
        layout.setLabel(QStringLiteral("Label30"), settings.taxRegistration());  // invoice and purchase card
    }
    if (putLogo) {
        const QString logo = WorkstationLogo(db);
        if (!logo.isEmpty())
            layout.setLabel(QStringLiteral("mono"), logo);
    }
    return render(layout, data);
}

} // namespace qm::report
