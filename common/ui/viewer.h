#pragma once
#include "common/report/pagemodel.h"
#include <QWidget>
#include <functional>

class QLabel;
class QComboBox;
class QScrollArea;

namespace qm::report {

class PageView;

// The preview window of one layout: pages, zoom, Print and Save as PDF.
class ReportViewer : public QWidget {
    Q_OBJECT
public:
    // The layout's window, made on first use.
    static ReportViewer *forLayout(const QString &layout);
    static ReportViewer *existing(const QString &layout);

    void setModel(const PageModel &model);
    const PageModel &model() const { return m_model; }
    int page() const { return m_page; }
    void showPage(int page);
    void setZoom(double zoom);  // 1 = actual size; 0 = fit the width
    void print();
    void saveAsPdf();

    // Asks where to save a PDF; replaced by tests. Empty: cancelled.
    static std::function<QString(QWidget *, const QString &suggested)> chooseSaveFile;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    explicit ReportViewer(const QString &layout);
    void refresh();
    // Sizes and places the window inside its screen's free area.
    void fitScreen();

    PageModel m_model;
    int m_page = 0;
    double m_zoom = 0;
    bool m_fitted = false;
    PageView *m_view;
    QScrollArea *m_scroll;
    QLabel *m_pageLabel;
    QLabel *m_saved;  // where the last PDF went
    QComboBox *m_zoomBox;
};

} // namespace qm::report
