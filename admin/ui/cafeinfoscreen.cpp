/*
 * Shows and edits the café's name, address, contact line, tax line, money decimals and logo inside
 * the host window, and also provides the modal dialog for the link-server switch. open builds at
 * most one screen at a time through showChild and then calls load, which fills the fields from the
 * database. load enables Save and logo browsing only for a user holding both SaleMasters rights.
 * save and browseLogo are public, so each re-checks its button's enabled state before writing.
 * Every database call runs inside Guarded, and a step that reports failure stops without changing
 * what is shown.
 */
#include "admin/ui/cafeinfoscreen.h"
#include "admin/ui/moneydecimalsbox.h"
#include "common/ui/filedialogs.h"
#include "common/ui/keyfilters.h"
#include "common/messages.h"
#include "common/ui/refusals.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qm::admin {

namespace {
QSqlDatabase conn() { return Session::instance().Conn(); }
// The single live screen is kept in a function-local QPointer, which becomes null by itself when
// the screen is destroyed, so instance() returns null after a close and the next open builds a new
// one.
QPointer<CafeInfoScreen> &theScreen()
{
    static QPointer<CafeInfoScreen> s;
    return s;
}
} // namespace

// Replaceable file chooser; an empty result means nothing was chosen, and browseLogo then stores
// nothing.
std::function<QString(QWidget *)> CafeInfoScreen::chooseLogo = [](QWidget *parent) {
    return RunFileDialog(parent, FileDialogKind::Open, QObject::tr("Browse for logo..."), QString(),
                         QObject::tr("Graphics Files (*.jpg *.jpeg *.JPG *.JPEG)"));
};

CafeInfoScreen *CafeInfoScreen::instance() { return theScreen(); }

CafeInfoScreen *CafeInfoScreen::open(ScreenHost *main)
{
    // The factory runs only when no screen is held; the second lambda loads the fields from the
    // database.
    return showChild<CafeInfoScreen>(main, theScreen(), [main] { return new CafeInfoScreen(main); }, [](CafeInfoScreen *s) { s->load(); });
}

CafeInfoScreen::CafeInfoScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(tr("Cafe Information"));
    // The style rules select widgets by the object names set below (panel, heading, pic1).
    setStyleSheet(QStringLiteral("#panel { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
                                 "QLineEdit#heading { font-size: 20px; font-weight: 800; color: #1d4e57; border: none; background: transparent; }"
                                 "QLabel#pic1 { background: white; border: 1px solid #d5dde2; }"
                                 "QPushButton { padding: 6px 14px; font-weight: 600; }"));
    auto *outer = new QHBoxLayout(this);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setMaximumWidth(760);
    // The equal stretches on both sides keep the panel centred; it takes four parts of the width,
    // up to its 760-pixel maximum.
    outer->addStretch(1);
    outer->addWidget(panel, 4);
    outer->addStretch(1);
    auto *g = new QGridLayout(panel);
    m_heading = new QLineEdit(tr("CAFE INFORMATION"), panel);
    m_heading->setObjectName(QStringLiteral("heading"));
    m_heading->setReadOnly(true);
    g->addWidget(m_heading, 0, 0, 1, 3);
    g->addWidget(new QLabel(tr("CAFE Logo:"), panel), 1, 0, Qt::AlignTop);
    m_logo = new QLabel(panel);
    m_logo->setObjectName(QStringLiteral("pic1"));
    m_logo->setFixedSize(180, 120);
    m_logo->setAlignment(Qt::AlignCenter);
    g->addWidget(m_logo, 1, 1, Qt::AlignLeft);
    m_browse = makeButton(panel, "cmdBrowse", tr("Browse for logo..."));
    g->addWidget(m_browse, 1, 2, Qt::AlignBottom | Qt::AlignLeft);
    m_name = new QLineEdit(panel);
    m_name->setObjectName(QStringLiteral("Text1"));
    m_address = new QPlainTextEdit(panel);
    m_address->setObjectName(QStringLiteral("Text5"));
    m_address->setTabChangesFocus(true);
    m_address->setMaximumHeight(80);
    m_contact = new QLineEdit(panel);
    m_contact->setObjectName(QStringLiteral("Text3"));
    m_tax = new QLineEdit(panel);
    m_tax->setObjectName(QStringLiteral("txtTax"));
    m_tax->setPlaceholderText(tr("printed under the address on invoices and purchase cards; empty for none"));
    // The decimals box starts at index 0 until load selects the stored value.
    m_decimals = MakeMoneyDecimalsBox(panel, 0);
    m_decimals->setToolTip(tr("How many decimals the café's money has. More may be chosen at any time; fewer only "
                              "before the first sale. Other workstations take a change at their next sign-in."));
    // The captions are translated when each row is added, so the array holds untranslated text.
    const std::pair<const char *, QWidget *> rows[] = {{"CAFE Name:", m_name},
                                                       {"Address:", m_address},
                                                       {"Contact Number:", m_contact},
                                                       {"Tax Registration:", m_tax},
                                                       {"Money decimals:", m_decimals}};
    // Rows start at 2, below the heading (row 0) and the logo (row 1): name is row 2 and decimals
    // row 6, the buttons go in row 7, and row 8 takes the leftover height.
    int r = 2;
    for (const auto &[caption, w] : rows) {
        g->addWidget(new QLabel(tr(caption), panel), r, 0, Qt::AlignTop);
        // Every field spans columns 1 and 2 except the decimals box, which keeps a single column
        // so it stays narrow.
        g->addWidget(w, r++, 1, 1, w == m_decimals ? 1 : 2);
    }
    for (QLineEdit *b : {m_name, m_contact, m_tax})
        EnterMovesOn(b);
    auto *buttons = new QHBoxLayout();
    m_save = makeButton(panel, "cmdSave", tr("Save"));
    auto *clearButton = makeButton(panel, "cmdClear", tr("Clear"));
    auto *close = makeButton(panel, "cmdClose", tr("Close"));
    for (QPushButton *b : {m_save, clearButton, close})
        buttons->addWidget(b);
    buttons->addStretch(1);
    g->addLayout(buttons, r++, 1, 1, 2);
    g->setRowStretch(r, 1);
    // Column 2 takes the spare width, so the fields and the Browse button share the widened area.
    g->setColumnStretch(2, 1);
    connect(m_save, &QPushButton::clicked, this, &CafeInfoScreen::save);
    connect(m_browse, &QPushButton::clicked, this, &CafeInfoScreen::browseLogo);
    connect(clearButton, &QPushButton::clicked, this, &CafeInfoScreen::clear);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

void CafeInfoScreen::load()
{
    CafeInfo info;
    // The fields are filled only when the load succeeds; on failure they keep whatever they held.
    if (Guarded([&] { info = LoadCafeInfo(conn()); })) {
        m_name->setText(info.name);
        m_address->setPlainText(info.address);
        m_contact->setText(info.contact);
        m_tax->setText(info.taxLine);
        // findData returns -1 when the stored decimals are not among the box's entries; qMax turns
        // that into index 0, the first entry.
        m_decimals->setCurrentIndex(qMax(0, m_decimals->findData(info.moneyDecimals)));
    }
    // The logo is refreshed even when the text load failed, because it is read by its own query.
    showLogo();
    const SectionRight &r = Session::instance().rights(RightsSection::SaleMasters);
    // Both flags of the SaleMasters section are needed; with either one missing, save and
    // browseLogo return at once.
    m_save->setEnabled(r.SV && r.EDT);
    m_browse->setEnabled(r.SV && r.EDT);
}

void CafeInfoScreen::showLogo()
{
    QByteArray bytes;
    Guarded([&] { bytes = StoredLogo(conn()); });
    QPixmap logo;
    // An empty or unreadable image clears the label rather than keeping an older picture. A
    // picture that loads is scaled to the 180×120 label, keeping its proportions.
    if (!bytes.isEmpty() && logo.loadFromData(bytes))
        m_logo->setPixmap(logo.scaled(m_logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_logo->clear();
}

void CafeInfoScreen::save()
{
    // The enabled state carries the rights check from load, which also applies when save is called
    // directly.
    if (!m_save->isEnabled())
        return;
    const CafeInfo info{m_name->text(), m_address->toPlainText(), m_contact->text(), m_tax->text(), MoneyDecimalsOf(m_decimals)};
    Refusal r;
    if (!Guarded([&] { r = SaveCafeInfo(conn(), info); }))
        return;
    // The keys tie refusal fields to their widgets; on a refusal the session values below are left
    // untouched.
    if (ShowRefusal(r, {{QStringLiteral("name"), m_name}, {QStringLiteral("address"), m_address},
                        {QStringLiteral("contact"), m_contact}, {QStringLiteral("moneyDecimals"), m_decimals}}))
        return;
    Session &s = Session::instance();
    // Only the name, address and phone are copied into the session, trimmed; the tax line and
    // decimals are not updated in this session.
    s.CafeName = info.name.trimmed();
    s.CafeAddress = info.address.trimmed();
    s.CafePhone = info.contact.trimmed();
    ShowMessage(tr("Information Seved"), MsgIcon::Information, tr("Information"));
}

void CafeInfoScreen::browseLogo()
{
    if (!m_browse->isEnabled())
        return;
    const QString file = chooseLogo(this);
    if (file.isEmpty())
        return;
    QString error;
    bool stored = false;
    // StoreLogo reports a plain failure through its return value and its error text; a failure
    // inside Guarded returns without a message.
    if (!Guarded([&] { stored = StoreLogo(conn(), file, &error); }))
        return;
    if (!stored) {
        ShowMessage(error, MsgIcon::Error, tr("Logo"));
        return;
    }
    // The picture shown is read back from the database, not from the chosen file.
    showLogo();
}

void CafeInfoScreen::clear()
{
    // The heading is cleared along with the fields; the decimals box keeps its selection.
    for (QLineEdit *b : {m_heading, m_name, m_contact, m_tax})
        b->clear();
    m_address->clear();
    m_logo->clear();
}

// --- Options ---

OptionsDialog::OptionsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(tr("Options"));
    setModal(true);
    auto *l = new QVBoxLayout(this);
    auto *heading = new QLabel(tr("LINK SERVER"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 800; color: #1d4e57;"));
    l->addWidget(heading);
    auto *row = new QHBoxLayout();
    m_yes = new QRadioButton(tr("YES"), this);
    m_yes->setObjectName(QStringLiteral("Option1"));
    m_no = new QRadioButton(tr("NO"), this);
    m_no->setObjectName(QStringLiteral("Option2"));
    m_light = new QLabel(this);
    m_light->setObjectName(QStringLiteral("Shape1"));
    m_light->setFixedSize(22, 22);
    row->addWidget(m_yes);
    row->addWidget(m_no);
    row->addStretch(1);
    row->addWidget(m_light);
    l->addLayout(row);
    auto *close = makeButton(this, "cmdClose", tr("Close"));
    l->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bool on = false;
    // If the read fails, on stays false and NO is selected.
    Guarded([&] { on = LinkServer(Session::instance().Conn()); });
    (on ? m_yes : m_no)->setChecked(true);
    // This runs choose with the value just read, so opening the dialog writes the current setting
    // back and sets the light colour.
    choose(on);
    connect(m_yes, &QRadioButton::clicked, this, [this] { choose(true); });
    connect(m_no, &QRadioButton::clicked, this, [this] { choose(false); });
}

void OptionsDialog::choose(bool on)
{
    // The session flag is set even when the database write fails, so this run of the program
    // follows the choice either way.
    Guarded([&] { SetLinkServer(Session::instance().Conn(), on); });
    Session::instance().LinkServer = on;
    m_light->setStyleSheet(QStringLiteral("border-radius: 11px; background: %1;").arg(on ? QStringLiteral("#d32f2f") : QStringLiteral("#00c000")));
}

void OptionsDialog::showOptions(QWidget *parent)
{
    // The dialog is built on the stack and exec blocks until Close, so nothing outlives the call.
    OptionsDialog d(parent);
    d.exec();
}

} // namespace qm::admin
