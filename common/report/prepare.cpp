#include "common/report/prepare.h"
#include "common/helpers.h"
#include "common/report/engine.h"
#include "common/workstation.h"
#include <QDir>
#include <QFile>

namespace qm::report {

QString LogoFile()
{
    const QDir mono(workstation::logoFolder());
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

} // namespace qm::report
