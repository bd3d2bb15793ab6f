/*
 * Implements the preview window of a layout: a bar of page, zoom, Print, Save as PDF and Close
 * controls above a scroll area holding a PageView that paints one page. Windows live in a static
 * table keyed by lower-cased layout name; each is made on first request and hidden, not deleted,
 * when closed. setModel copies the pages and returns to page 0. Each page, zoom, resize or show
 * then goes through refresh, which recomputes the scale and the view's size.
 */
#include "common/ui/viewer.h"
#include "common/ui/screenparts.h"
#include "common/messages.h"
#include "common/report/painter.h"
#include "common/ui/printing.h"
#include <QComboBox>
#include <QDir>
#include "common/ui/filedialogs.h"
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::report {

// What a window manager's title bar takes, before the window is first shown
// and its real frame is known.
constexpr int kTitleBarAllowance = 32;

// Paints the current page as paper on a grey desk.
class PageView : public QWidget {
public:
    explicit PageView(QWidget *parent) : QWidget(parent) {}
    const PageModel *model = nullptr;
    int page = 0;
    double scale = 1;  // pixels per point

    QSize sizeHint() const override
    {
        if (!model)
            return {400, 500};
        // Paper in points times scale, plus 20 pixels of desk on each side: an A4 page, 595 points
        // wide, at scale 1 gives 635 pixels.
        return QSize(int(model->pageSize.width() * scale) + 40, int(model->pageSize.height() * scale) + 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x6b, 0x75, 0x7a));
        if (!model)
            return;
        const QRectF paper(20, 20, model->pageSize.width() * scale, model->pageSize.height() * scale);
        // A translucent black copy of the paper, offset 3 pixels down and right, makes its shadow.
        p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
        p.fillRect(paper, Qt::white);
        p.translate(paper.topLeft());
        // After translate, paintPage draws in page coordinates from the paper's top-left corner.
        paintPage(p, *model, page, scale);
    }
};

std::function<QString(QWidget *, const QString &)> ReportViewer::chooseSaveFile =
    [](QWidget *parent, const QString &suggested) {
        return RunFileDialog(parent, FileDialogKind::Save, QObject::tr("Save as PDF"), suggested, QObject::tr("PDF files (*.pdf)"));
    };

// Built on first use. A QPointer entry turns null if its window is deleted, and forLayout then
// makes a new one.
static QHash<QString, QPointer<ReportViewer>> &viewers()
{
    static QHash<QString, QPointer<ReportViewer>> v;
    return v;
}

ReportViewer *ReportViewer::existing(const QString &layout)
{
    // Null for a layout that never had a window. Names that differ only in case share one window.
    return viewers().value(layout.toLower());
}

ReportViewer *ReportViewer::forLayout(const QString &layout)
{
    // operator[] inserts an empty entry for a new name, so the reference is filled in place.
    QPointer<ReportViewer> &v = viewers()[layout.toLower()];
    if (!v)
        v = new ReportViewer(layout);
    return v;
}

ReportViewer::ReportViewer(const QString &layout)
    : QWidget(nullptr, Qt::Window), m_view(nullptr), m_scroll(new QScrollArea(this))
{
    setObjectName(layout);
    // Close and Escape only hide the window, and the table goes on reusing it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("viewerBar"));
    bar->setStyleSheet(QStringLiteral("#viewerBar { background: #eef2f3; border-bottom: 1px solid #c9d3d7; }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    // Each click is connected with this as context, so the connection ends with the window.
    auto button = [&](const char *name, const QString &text, const QString &tip, auto slot) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setMinimumWidth(34);
        connect(b, &QToolButton::clicked, this, slot);
        row->addWidget(b);
        return b;
    };
    // The style's own icons: the fonts at hand lack the skip-to-end signs.
    button("firstPage", QString(), tr("First page (Home)"), [this] { showPage(0); })
        ->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    // showPage clamps, so Previous on the first page and Next on the last leave the page as it is.
    button("previousPage", QStringLiteral("\u25C0"), tr("Previous page (Page Up)"), [this] { showPage(m_page - 1); });
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_pageLabel->setMinimumWidth(90);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    row->addWidget(m_pageLabel);
    button("nextPage", QStringLiteral("\u25B6"), tr("Next page (Page Down)"), [this] { showPage(m_page + 1); });
    button("lastPage", QString(), tr("Last page (End)"), [this] { showPage(int(m_model.pages.size()) - 1); })
        ->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    row->addSpacing(16);
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    // Data 0.0 means fit width to setZoom; the others are factors, so "125 %" gives 1.25.
    m_zoomBox->addItem(tr("Fit width"), 0.0);
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1 %").arg(z), z / 100.0);
    // activated fires only on the user's choice, not on changes made from code.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) { setZoom(m_zoomBox->itemData(i).toDouble()); });
    row->addWidget(m_zoomBox);
    row->addSpacing(16);
    m_saved = makeStatusLine(bar);
    row->addWidget(m_saved, 1);
    auto *print = new QPushButton(tr("&Print"), bar);
    print->setObjectName(QStringLiteral("printButton"));
    connect(print, &QPushButton::clicked, this, &ReportViewer::print);
    auto *pdf = new QPushButton(tr("Save as P&DF"), bar);
    pdf->setObjectName(QStringLiteral("pdfButton"));
    connect(pdf, &QPushButton::clicked, this, &ReportViewer::saveAsPdf);
    auto *close = new QPushButton(tr("&Close"), bar);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    row->addWidget(print);
    row->addWidget(pdf);
    row->addWidget(close);
    box->addWidget(bar);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidgetResizable(false);
    box->addWidget(m_scroll, 1);
    // First sizing, before the frame is known; showEvent runs it once more at the first show.
    fitScreen();
}

void ReportViewer::fitScreen()
{
    // A comfortable reading size, but never beyond the screen's free area:
    // on 1366 x 768 the window with its title bar would reach under the
    // bottom edge.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without any screen, the preferred size is used unchecked.
    if (!s) {
        resize(900, 760);
        return;
    }
    const QRect free = s->availableGeometry();
    const QRect inner = geometry(), outerNow = frameGeometry();
    // Frame width per side. These may be zero before the first show, hence the title-bar allowance
    // below.
    const QMargins frame(inner.left() - outerNow.left(), inner.top() - outerNow.top(), outerNow.right() - inner.right(),
                         outerNow.bottom() - inner.bottom());
    const int titleBar = std::max(frame.top(), kTitleBarAllowance);
    // Example: a free area of 1366 x 728 with no frame known yet gives min(900, 1366) = 900 by
    // min(760, 728 - 32 - 0) = 696.
    resize(std::min(900, free.width() - frame.left() - frame.right()),
           std::min(760, free.height() - titleBar - frame.bottom()));
    QRect outer = frameGeometry();
    if (!free.contains(outer)) {
        // Keeps the frame inside the free area. std::max keeps the upper bound from falling below
        // the lower one when the window is larger than the area.
        outer.moveLeft(std::clamp(outer.left(), free.left(), std::max(free.left(), free.right() - outer.width() + 1)));
        outer.moveTop(std::clamp(outer.top(), free.top(), std::max(free.top(), free.bottom() - outer.height() + 1)));
        move(outer.topLeft());
    }
}

void ReportViewer::setModel(const PageModel &model)
{
    // A copy: the view points at m_model, so the caller's object may go away.
    m_model = model;
    // The saved-as line described the previous pages.
    m_saved->clear();
    setWindowTitle(model.caption);
    m_view->model = &m_model;
    m_page = 0;
    refresh();
}

void ReportViewer::showPage(int page)
{
    // With no pages, the page stays 0 and nothing is redrawn.
    if (m_model.pages.isEmpty())
        return;
    m_page = std::clamp(page, 0, int(m_model.pages.size()) - 1);
    refresh();
    // Each page shown starts at its top.
    m_scroll->verticalScrollBar()->setValue(0);
}

void ReportViewer::setZoom(double zoom)
{
    m_zoom = zoom;
    refresh();
}

void ReportViewer::refresh()
{
    // Width left for the paper inside the viewport, never below 200 pixels.
    const double available = std::max(200, m_scroll->viewport()->width() - 44);
    // Pixels per point at 100 %: at 96 dpi this is 96 / 72 = 1.333, so 100 % shows the page at its
    // printed size.
    const double screen = logicalDpiX() / 72.0;
    // Fit width example: a viewport 679 pixels wide leaves 635, and an A4 page of 595 points gets
    // a scale of about 1.067.
    m_view->scale = m_zoom > 0 ? m_zoom * screen
                               : (m_model.pageSize.width() > 0 ? available / m_model.pageSize.width() : 1);
    m_view->page = m_page;
    m_view->resize(m_view->sizeHint());
    m_view->update();
    // With no pages, this reads "Page 0 of 0".
    m_pageLabel->setText(tr("Page %1 of %2").arg(m_model.pages.isEmpty() ? 0 : m_page + 1).arg(m_model.pages.size()));
}

void ReportViewer::print()
{
    // printAsked lets the print target decide whether a printer dialog comes first.
    PrintTarget::current().printAsked(m_model, this);
}

void ReportViewer::saveAsPdf()
{
    // Suggests the layout's name with ".pdf" in the home folder.
    const QString file = chooseSaveFile(this, QDir::home().filePath(m_model.layout + QStringLiteral(".pdf")));
    if (file.isEmpty())
        return;
    QString error;
    // Cleared first, so a failed save leaves no earlier "Saved as" on show.
    m_saved->clear();
    if (!writePdf(m_model, file, &error))
        ShowMessage(error, MsgIcon::Error, tr("Save as PDF"));
    else
        m_saved->setText(tr("Saved as %1").arg(QDir::toNativeSeparators(file)));
}

void ReportViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_zoom == 0)
        refresh();  // "Fit width" follows the window
}

void ReportViewer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The second fitScreen, at the first show, when the real frame can be known.
    if (!m_fitted) {
        m_fitted = true;
        fitScreen();
    }
    // Refreshed on each show, since the viewport's width may have changed while the window was
    // hidden.
    refresh();
}

void ReportViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: showPage(m_page + 1); break;
    case Qt::Key_PageUp: showPage(m_page - 1); break;
    case Qt::Key_Home: showPage(0); break;
    case Qt::Key_End: showPage(int(m_model.pages.size()) - 1); break;
    // Escape hides the window, as Close does.
    case Qt::Key_Escape: hide(); break;
    default: QWidget::keyPressEvent(event);
    }
}

} // namespace qm::report
