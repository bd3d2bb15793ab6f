#pragma once
#include "common/report/pagemodel.h"
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace qm::report {

// Paints one page; `scale` is device pixels per point.
void paintPage(QPainter &painter, const PageModel &model, int page, double scale);

// Every page onto a printer or PDF writer already set up by the caller.
void paintAll(QPagedPaintDevice &device, const PageModel &model);

// Writes the report as a PDF file. Returns false with the reason in `error`.
bool writePdf(const PageModel &model, const QString &file, QString *error = nullptr);

} // namespace qm::report
