#pragma once
#include <QWidget>

class QLabel;
class QToolButton;

namespace qm {

class MainWindow;

// frmMain: the page of large buttons for the daily work.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(MainWindow *main);

    // The dashboard load: database and view update, the café's name, the
    // start-of-day jobs (with a progress dialog), rights, printing options,
    // unlocking invoices and the current shift.
    void load(MainWindow &main);
    void applyRights(const MainWindow &main);
    // Counts the items low on stock again (the dashboard brought back).
    void refreshLowStock();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_version;
    QList<QToolButton *> m_buttons;
    QToolButton *m_lowStock;
    void showLowStock(int count);
};

} // namespace qm
