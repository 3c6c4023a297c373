#pragma once
// The report viewer inside the "Reports" window: one page at a time with
// page navigation, zoom, a group tree to jump to a group's first page, and
// buttons to print, save as PDF, export the rows to CSV and close.

#include <QWidget>

#include "reports/ReportDocument.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;

namespace kelvo {

class ReportViewer : public QWidget {
    Q_OBJECT
  public:
    explicit ReportViewer(QWidget* parent = nullptr);

    // The report shown; the viewer keeps its own copy.
    void setReportSource(ReportDocument document);
    const ReportDocument& reportSource() const { return m_document; }

    // Display option: the group tree beside the page (shown only when the
    // report has groups).
    void setDisplayGroupTree(bool on);
    bool displayGroupTree() const { return m_groupTree; }

    int currentPage() const { return m_page; }  // 0-based
    void showPage(int page);
    void showFirstPage() { showPage(0); }
    void showPreviousPage() { showPage(m_page - 1); }
    void showNextPage() { showPage(m_page + 1); }
    void showLastPage() { showPage(m_document.pageCount() - 1); }

    // 1.0 is 100%; the fitting modes follow the window's size.
    enum class Fit { None, PageWidth, WholePage };
    void setZoom(double factor);
    void setFit(Fit fit);
    double zoom() const { return m_zoom; }

  signals:
    void printRequested();
    void exportRequested();
    void csvExportRequested();
    void closeRequested();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void zoomChosen(int index);
    void refresh();
    void updateFit();
    double screenDpi() const;

    ReportDocument m_document;
    int m_page = 0;
    double m_zoom = 1.0;
    Fit m_fit = Fit::None;
    bool m_groupTree = true;

    QPushButton* m_first;
    QPushButton* m_previous;
    QSpinBox* m_pageBox;
    QLabel* m_pageCount;
    QPushButton* m_next;
    QPushButton* m_last;
    QComboBox* m_zoomBox;
    QPushButton* m_print;
    QPushButton* m_export;
    QPushButton* m_exportCsv;
    QPushButton* m_close;
    QSplitter* m_splitter;
    QListWidget* m_tree;
    QScrollArea* m_scroll;
    QLabel* m_pageImage;
};

}  // namespace kelvo
