/*
 * Paints a rendered PageModel onto any QPainter device by scaling each item's point rectangle by
 * pixels per point, then drawing its lines, pictures and texts in stored order. paintAll sets the
 * page layout of a paged device and walks the pages, and writePdf drives it with a PDF writer.
 * Pictures come from a process-wide cache keyed by file path, modification time and size.
 */
#include "common/report/painter.h"
#include "common/report/textmetrics.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace qm::report {

namespace {
// Pictures are read once per version of the file: a new logo or chart shows at once.
const QImage &picture(const QString &file)
{
    // A file rewritten with a new time or size gives a new key and is read again, while earlier
    // entries stay in the hash. A missing or unreadable file caches a null image, which paintPage
    // skips.
    static QHash<QString, QImage> cache;
    const QFileInfo info(file);
    const QString key = QStringLiteral("%1|%2|%3").arg(file).arg(info.lastModified().toMSecsSinceEpoch()).arg(info.size());
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, QImage(file));
    return *it;
}
} // namespace

void paintPage(QPainter &p, const PageModel &model, int page, double k)
{
    // An out-of-range page paints nothing. The save and restore leave the caller's pen, font and
    // hints as they were after the page.
    if (page < 0 || page >= model.pages.size())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font;
    for (const Item &item : model.pages[page].items) {
        const QRectF r(item.rect.x() * k, item.rect.y() * k, item.rect.width() * k, item.rect.height() * k);
        switch (item.type) {
        case Item::Line:
            // A line runs along the top edge of its rectangle only. Its pen is 0.7 point scaled
            // but at least one device pixel, e.g. 2.8 px at a scale of 4.
            p.setPen(QPen(QColor(0x55, 0x55, 0x55), std::max(1.0, 0.7 * k)));
            p.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
            break;
        case Item::Image: {
            const QImage &img = picture(item.text);
            if (img.isNull())
                break;
            // The picture keeps its aspect ratio inside the rectangle and is anchored at the top
            // left corner, not centred.
            const QSizeF fitted = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(r.topLeft(), fitted), img);
            break;
        }
        case Item::Text: {
            font = reportFont(qRound(item.fontSize * k), item.bold, item.condensed);
            // The pages are set to fit; a screen's coarser pixels can still
            // make a text a hair wider, and then it shrinks a little.
            for (int px = font.pixelSize(); px > 1; --px) {
                font.setPixelSize(px);
                // The font shrinks one pixel at a time until the text fits, but never below three
                // quarters of the scaled size. For example, 9 pt at a scale of 4 starts at 36 px
                // and stops at 27 px at the latest.
                if (QFontMetricsF(font, p.device()).horizontalAdvance(item.text) <= r.width() || px <= item.fontSize * k * 0.75)
                    break;
            }
            p.setFont(font);
            p.setPen(Qt::black);
            const QFontMetricsF fm(font, p.device());
            // Text that still does not fit after shrinking is cut with an ellipsis on the right
            // instead of running past its box.
            const QString text = fm.horizontalAdvance(item.text) > r.width()
                                     ? fm.elidedText(item.text, Qt::ElideRight, r.width()) : item.text;
            const Qt::Alignment h = item.align == 2 ? Qt::AlignRight : item.align == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
            p.drawText(r, int(h | Qt::AlignVCenter), text);
            if (item.framed)
                p.drawRect(r);
            break;
        }
        }
    }
    p.restore();
}

void paintAll(QPagedPaintDevice &device, const PageModel &model)
{
    // Wide layouts go out as landscape pages of the usual paper.
    const bool wide = model.pageSize.width() > model.pageSize.height();
    // A page wider than tall is given as its transposed portrait size with landscape orientation,
    // e.g. 842×595 becomes 595×842 landscape. The margins are zero, so item positions count from
    // the paper's edge.
    const QSizeF portrait = wide ? model.pageSize.transposed() : model.pageSize;
    device.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Point), wide ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF()));
    QPainter p(&device);
    // Logical DPI over 72 gives device pixels per point. At the PDF writer's 288 dpi this is 4,
    // the resolution textWidth measures at.
    const double k = device.logicalDpiX() / 72.0;
    for (int i = 0; i < model.pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        paintPage(p, model, i, k);
    }
}

bool writePdf(const PageModel &model, const QString &file, QString *error)
{
    QPdfWriter pdf(file);
    pdf.setResolution(288);
    pdf.setTitle(model.caption);
    pdf.setCreator(QStringLiteral("Quillmark"));
    paintAll(pdf, model);
    // Success is judged by the file on disk: a file that is missing or empty after painting counts
    // as a failure.
    if (!QFile::exists(file) || QFile(file).size() == 0) {
        if (error)
            *error = QStringLiteral("The PDF file %1 could not be written.").arg(file);
        return false;
    }
    return true;
}

} // namespace qm::report
