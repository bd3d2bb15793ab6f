/*
 * Runs the Stock Variance screen: it builds the place picker, date range and action buttons, turns
 * them into a filter for StockVariance, and shows the result as grid rows, a printed layout or a
 * spreadsheet. showList, report and exportList each call read again, so every action uses the
 * picker values at that moment rather than an earlier result. The screen lives behind one static
 * guarded pointer that open hands to showChild and that instance returns. The two static function
 * hooks stand between exportList and the save dialog and the desktop, so either can be swapped
 * out.
 */
#include "stock/ui/variancescreen.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/spreadsheet.h"
#include "common/ui/filedialogs.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/ui/lists.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/ui/showreport.h"
#include "common/workstation.h"
#include "reports/layouts.h"
#include "stock/stockcount.h"
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qm::stock {

namespace {

// The session's connection is fetched on every call, so each query uses whatever connection the
// session holds at that moment.
QSqlDatabase conn() { return Session::instance().Conn(); }

// A function-local static is created on first use; QPointer clears itself when the screen is
// destroyed, so instance() then returns null instead of a dangling pointer.
QPointer<VarianceScreen> &theScreen()
{
    static QPointer<VarianceScreen> s;
    return s;
}

// The selectors match the object names given to the banner and total labels in the constructor;
// renaming either side drops that styling.
const QString kStyle = QStringLiteral("QLabel#banner { font-size: 20px; font-weight: 800; color: #1d4e57; }"
                                      "QLabel#lblTotal { font-size: 15px; font-weight: 700; color: #1d4e57; }"
                                      "QPushButton { padding: 6px 14px; font-weight: 600; }");

// The entry of the place list that stands for every place.
constexpr qint64 kAllPlaces = -1;

// Used as the title of every export message and of the export progress window.
const QString kExportTitle = QStringLiteral("Export to Excel");

} // namespace

// The suggested path is the dialog's starting name; exportList treats an empty return as a cancel.
std::function<QString(QWidget *, const QString &)> VarianceScreen::chooseSpreadsheet = [](QWidget *parent, const QString &suggested) {
    return RunFileDialog(parent, FileDialogKind::Save, QObject::tr("Export to Excel"), suggested, QObject::tr("Spreadsheets (*.xlsx)"));
};

// The file goes to the desktop's registered application; a false return makes exportList tell the
// user where the file was saved instead.
std::function<bool(const QString &)> VarianceScreen::openSpreadsheet = [](const QString &file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
};

VarianceScreen *VarianceScreen::instance() { return theScreen(); }

VarianceScreen *VarianceScreen::open(ScreenHost *main)
{
    // showChild gets the shared pointer, a factory that builds the screen, and load as the step
    // that fills places, dates and rights.
    return showChild<VarianceScreen>(main, theScreen(), [main] { return new VarianceScreen(main); }, [](VarianceScreen *s) { s->load(); });
}

VarianceScreen::VarianceScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmVariance"));
    setWindowTitle(tr("Stock Variance"));
    setStyleSheet(kStyle);
    auto *outer = new QVBoxLayout(this);
    auto *banner = new QLabel(tr("STOCK VARIANCE"), this);
    banner->setObjectName(QStringLiteral("banner"));
    outer->addWidget(banner);

    auto *head = new QHBoxLayout();
    m_place = new QComboBox(this);
    m_place->setObjectName(QStringLiteral("cboPlace"));
    KeyFilter::install(m_place, KeyFilterKind::ListOnly);
    EnterMovesOn(m_place);
    m_from = makeDatePicker(this, "dtpFrom");
    m_to = makeDatePicker(this, "dtpTo");
    EnterMovesOn(m_from);
    EnterMovesOn(m_to);
    m_show = makeButton(this, "cmdShow", tr("Show List"));
    m_report = makeButton(this, "cmdReport", tr("Report"));
    m_export = makeButton(this, "cmdExport", tr("Export"));
    // Each caption is made the buddy of its field, so a mnemonic in the caption text moves focus
    // to that field.
    auto caption = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    head->addWidget(caption(tr("Place:"), m_place));
    head->addWidget(m_place, 2);
    head->addSpacing(12);
    head->addWidget(caption(tr("From:"), m_from));
    head->addWidget(m_from, 1);
    head->addWidget(caption(tr("To:"), m_to));
    head->addWidget(m_to, 1);
    head->addSpacing(12);
    head->addWidget(m_show);
    head->addWidget(m_report);
    head->addWidget(m_export);
    head->addStretch(1);
    outer->addLayout(head);

    auto *note = new QLabel(tr("Posted counts, largest variance value first. Opening counts are left out: they are the "
                               "stock a place starts from. Recipe use, consumption and wastage are the section's in the period."),
                            this);
    note->setWordWrap(true);
    outer->addWidget(note);

    m_list = new DataGrid(this);
    m_list->setObjectName(QStringLiteral("grdVariance"));
    outer->addWidget(m_list, 1);

    auto *bottom = new QHBoxLayout();
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("lblTotal"));
    auto *close = makeButton(this, "cmdClose", tr("Close"));
    bottom->addWidget(m_total, 1);
    bottom->addWidget(close);
    outer->addLayout(bottom);

    connect(m_show, &QPushButton::clicked, this, &VarianceScreen::showList);
    connect(m_report, &QPushButton::clicked, this, &VarianceScreen::report);
    connect(m_export, &QPushButton::clicked, this, &VarianceScreen::exportList);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

void VarianceScreen::load()
{
    Guarded([this] {
        const GridQuery places = CountPlaces();
        FillList(conn(), places.sql, places.binds, m_place, true, false);
    });
    // All Places is inserted at index 0 after the list is filled and made current, so it is the
    // default; it is added even if filling the list failed.
    m_place->insertItem(0, tr("All Places"), kAllPlaces);
    m_place->setCurrentIndex(0);
    // The default period runs from the first of the current month to today, e.g. on the 18th it
    // covers the 1st to the 18th.
    const QDate today = QDate::currentDate();
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(today);
    // All three actions depend on the report right of the stock-count section; without it the
    // buttons stay disabled, though the empty grid is still laid out.
    const bool allowed = Session::instance().rights(RightsSection::StockCount).RPT;
    for (QPushButton *b : {m_show, m_report, m_export})
        b->setEnabled(allowed);
    // An empty report lays out the columns, headings and widths before any data has been read.
    showTable(VarianceRows({}));
}

VarianceFilter VarianceScreen::filter() const
{
    VarianceFilter f;
    // Only a real place id sets f.place; leaving it unset makes placeTerm add no place condition,
    // so every place is read.
    const qint64 place = selectedId(m_place).toLongLong();
    if (place != kAllPlaces)
        f.place = place;
    f.from = m_from->date();
    f.to = m_to->date();
    return f;
}

QString VarianceScreen::placeText() const
{
    return selectedId(m_place).toLongLong() == kAllPlaces ? tr("All Places") : selectedName(m_place);
}

bool VarianceScreen::read(VarianceReport &out) const
{
    // Guarded's result is passed back, so on a failed read out is left as it was and each caller
    // returns before touching the grid, printer or file.
    return Guarded([&] { out = StockVariance(conn(), filter()); });
}

void VarianceScreen::showList()
{
    VarianceReport r;
    if (!read(r))
        return;
    const VarianceTable t = VarianceRows(r);
    showTable(t);
    // One line reads "1 item", otherwise the count is shown, e.g. "3 items   Total variance: …"
    // using the total already money-rounded in StockVariance.
    m_total->setText((r.lines.size() == 1 ? tr("1 item") : tr("%1 items").arg(r.lines.size()))
                     + tr("   Total variance: %1").arg(MoneyText(r.totalValue)));
}

void VarianceScreen::showTable(const VarianceTable &t)
{
    // Alignment and widths are reapplied after every setRows, and looked up by field name through
    // column().
    m_list->gridModel()->setRows(t.fields, t.rows);
    // Only the quantity columns are right-aligned; VarValue and VarPct are not in this list.
    for (const char *f : {"Expected", "Counted", "Variance", "RecipeUse", "Consumed", "Wasted"})
        m_list->setColumnAlignment(m_list->column(QString::fromLatin1(f)), Qt::AlignRight | Qt::AlignVCenter);
    const QList<std::pair<const char *, int>> widths{{"Code", 800},      {"Name", 2200},      {"Place", 1200},
                                                     {"CntNo", 1000},    {"PostDat", 1300},   {"Expected", 1000},
                                                     {"Counted", 1000},  {"Variance", 1000},  {"VarValue", 1400},
                                                     {"VarPct", 1100},   {"RecipeUse", 1100}, {"Consumed", 1100},
                                                     {"Wasted", 1000}};
    // Column 0 is set to zero width first and the named widths follow, so a named field that sits
    // at column 0 gets its width back.
    m_list->setColumnWidthTwips(0, 0);
    for (const auto &[field, twips] : widths)
        m_list->setColumnWidthTwips(m_list->column(QString::fromLatin1(field)), twips);
    // Turning off last-section stretch leaves Name as the only column that takes up spare width.
    m_list->horizontalHeader()->setStretchLastSection(false);
    m_list->horizontalHeader()->setSectionResizeMode(m_list->column(QStringLiteral("Name")), QHeaderView::Stretch);
}

void VarianceScreen::report()
{
    VarianceReport r;
    if (!read(r))
        return;
    const VarianceTable t = VarianceRows(r);
    Guarded([&] {
        report::Layout &l = report::layoutFor(QStringLiteral("rptVariance"));
        // Place and period labels come from the current pickers, the same values filter() just
        // used for the read.
        l.setLabel(QStringLiteral("lblPlace"), placeText());
        l.setLabel(QStringLiteral("lblPeriod"), tr("%1 to %2").arg(DateText(m_from->date()), DateText(m_to->date())));
        report::ShowPrepared(l, report::Prepare(l, conn(), report::Data{t.fields, t.rows}, true, true));
    }, tr("Printer Problem"));
}

void VarianceScreen::exportList()
{
    VarianceReport r;
    if (!read(r))
        return;
    // An empty result stops here, before any folder is made or any dialog is shown.
    if (r.lines.isEmpty()) {
        ShowMessage(tr("Zero records to export"), MsgIcon::Error, kExportTitle);
        return;
    }
    const VarianceTable t = VarianceRows(r);
    // The suggested file sits in an exports folder under the workstation folder, which is created
    // if missing; its name carries both dates in yyyy-MM-dd form.
    const QString folder = QDir(workstation::folder()).filePath(QStringLiteral("exports"));
    QDir().mkpath(folder);
    const QString suggested = QDir(folder).filePath(QStringLiteral("Stock Variance %1 to %2.xlsx")
                                                        .arg(m_from->date().toString(Qt::ISODate), m_to->date().toString(Qt::ISODate)));
    const QString file = chooseSpreadsheet(this, suggested);
    if (file.isEmpty())
        return;
    QString error;
    bool written = false;
    {
        // The progress window is scoped to this block so it is gone before any message appears;
        // written and error are declared outside the block so they outlive it.
        WorkProgress progress(this, kExportTitle);
        // The sheet gets the display headings rather than the field names the grid uses.
        written = WriteSpreadsheet(file, SheetName(tr("Stock Variance")), t.headings, t.rows, &error, progress.progress());
    }
    if (!written) {
        ShowMessage(error, MsgIcon::Error, kExportTitle);
        return;
    }
    if (!openSpreadsheet(file))
        ShowMessage(tr("The variance was saved to %1.").arg(QDir::toNativeSeparators(file)), MsgIcon::Information, kExportTitle);
}

} // namespace qm::stock
