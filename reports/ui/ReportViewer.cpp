/*
 * Implements a report preview widget: a toolbar for paging, zoom, printing, PDF and CSV output and
 * closing, and beside it an optional bookmark list next to a scroll area that shows one rendered
 * page. setReportSource stores the document and rebuilds the bookmark list. Every change of page,
 * zoom or fit ends in refresh, which updates the page box, the button states and the current
 * bookmark, then renders the current page with RenderReportPage. Print, the two exports and close
 * are not handled here; they are passed on as signals to the owning window. Signal blockers stop
 * the controls' own change signals from coming back into the viewer whenever the code updates
 * them.
 */
#include "reports/ui/ReportViewer.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kelvo {

namespace {

// One entry of the zoom box; its index in kZoomChoices is its row in the combo box.
struct ZoomChoice {
    const char* caption;
    double factor;  // 0: a fitting mode
    ReportViewer::Fit fit;
};

// The order matters: kDefaultZoom, setZoom, setFit and zoomChosen all use the combo row as an
// index into this array.
const ZoomChoice kZoomChoices[] = {
    {"Page Width", 0, ReportViewer::Fit::PageWidth},
    {"Whole Page", 0, ReportViewer::Fit::WholePage},
    {"50%", 0.5, ReportViewer::Fit::None},
    {"75%", 0.75, ReportViewer::Fit::None},
    {"100%", 1.0, ReportViewer::Fit::None},
    {"125%", 1.25, ReportViewer::Fit::None},
    {"150%", 1.5, ReportViewer::Fit::None},
    {"200%", 2.0, ReportViewer::Fit::None},
};
// The row of "100%" in kZoomChoices; it must change if the array order changes.
constexpr int kDefaultZoom = 4;  // 100%

// Not auto-default, so focusing a toolbar button does not make it the default button.
QPushButton* button(QWidget* parent, const QString& name, const QString& text, const QString& tip) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CRViewer1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("tbrViewer"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    m_first = button(bar, QStringLiteral("btnFirstPage"), QStringLiteral("|<"),
                     tr("First page (Ctrl+Home)"));
    m_previous = button(bar, QStringLiteral("btnPreviousPage"), QStringLiteral("<"),
                        tr("Previous page (Page Up)"));
    // The range starts at 1 to 1 and refresh widens it to the page count. With keyboard tracking
    // off, a typed number changes the page only on Enter or when the box loses focus.
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("spnPage"));
    m_pageBox->setMinimum(1);
    m_pageBox->setMaximum(1);
    m_pageBox->setKeyboardTracking(false);
    m_pageCount = new QLabel(bar);
    m_pageCount->setObjectName(QStringLiteral("lblPageCount"));
    m_next = button(bar, QStringLiteral("btnNextPage"), QStringLiteral(">"),
                    tr("Next page (Page Down)"));
    m_last = button(bar, QStringLiteral("btnLastPage"), QStringLiteral(">|"),
                    tr("Last page (Ctrl+End)"));
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("cmbZoom"));
    for (const ZoomChoice& z : kZoomChoices) {
        m_zoomBox->addItem(QString::fromLatin1(z.caption));
    }
    m_zoomBox->setCurrentIndex(kDefaultZoom);
    m_print =
        button(bar, QStringLiteral("btnPrint"), tr("&Print..."), tr("Print the report (Ctrl+P)"));
    m_export = button(bar, QStringLiteral("btnSavePdf"), tr("Save as P&DF..."),
                      tr("Save the report as a PDF file"));
    m_exportCsv = button(bar, QStringLiteral("btnExportCsv"), tr("E&xport to CSV"),
                         tr("Save the report's rows as a CSV file, for a spreadsheet"));
    m_close = button(bar, QStringLiteral("btnClose"), tr("&Close"), tr("Close the preview"));
    // The page arrows as narrow as their marks, so that the row of buttons
    // fits a small screen whole.
    for (QPushButton* arrow : {m_first, m_previous, m_next, m_last}) {
        // The width is the text's advance plus 20 px, and at least 32 px: a mark 8 px wide gives
        // 28, which becomes 32.
        arrow->setFixedWidth(
            std::max(32, arrow->fontMetrics().horizontalAdvance(arrow->text()) + 20));
    }
    row->addWidget(m_first);
    row->addWidget(m_previous);
    row->addWidget(new QLabel(tr("Page"), bar));
    row->addWidget(m_pageBox);
    row->addWidget(m_pageCount);
    row->addWidget(m_next);
    row->addWidget(m_last);
    row->addSpacing(16);
    row->addWidget(new QLabel(tr("Zoom"), bar));
    row->addWidget(m_zoomBox);
    row->addStretch(1);
    row->addWidget(m_print);
    row->addWidget(m_export);
    row->addWidget(m_exportCsv);
    row->addWidget(m_close);
    layout->addWidget(bar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_tree = new QListWidget(m_splitter);
    m_tree->setObjectName(QStringLiteral("lstGroupTree"));
    m_scroll = new QScrollArea(m_splitter);
    m_scroll->setObjectName(QStringLiteral("scrPage"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // Created without a parent; setWidget hands it to the scroll area.
    m_pageImage = new QLabel;
    m_pageImage->setObjectName(QStringLiteral("lblPageImage"));
    m_pageImage->setContentsMargins(12, 12, 12, 12);
    m_scroll->setWidget(m_pageImage);
    // Not resizable, so the label keeps the size of the page image and the area scrolls instead of
    // squeezing it.
    m_scroll->setWidgetResizable(false);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_scroll);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({200, 800});
    layout->addWidget(m_splitter, 1);
    // Hidden until setDisplayGroupTree shows it for a document that has bookmarks.
    m_tree->hide();

    connect(m_first, &QPushButton::clicked, this, &ReportViewer::showFirstPage);
    connect(m_previous, &QPushButton::clicked, this, &ReportViewer::showPreviousPage);
    connect(m_next, &QPushButton::clicked, this, &ReportViewer::showNextPage);
    connect(m_last, &QPushButton::clicked, this, &ReportViewer::showLastPage);
    // The box counts pages from 1 and showPage from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) { showPage(page - 1); });
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, &ReportViewer::zoomChosen);
    connect(m_print, &QPushButton::clicked, this, &ReportViewer::printRequested);
    connect(m_export, &QPushButton::clicked, this, &ReportViewer::exportRequested);
    connect(m_exportCsv, &QPushButton::clicked, this, &ReportViewer::csvExportRequested);
    connect(m_close, &QPushButton::clicked, this, &ReportViewer::closeRequested);
    // The list row is the index into m_document.bookmarks; rows out of range, such as -1 when the
    // list is cleared, are ignored.
    connect(m_tree, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < int(m_document.bookmarks.size())) {
            showPage(m_document.bookmarks[size_t(row)].page);
        }
    });

    // The shortcuts act only while the focus is in this widget or its children, so each open
    // viewer answers only its own keys.
    auto shortcut = [this](const QKeySequence& keys, void (ReportViewer::*slot)()) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_PageDown), &ReportViewer::showNextPage);
    shortcut(QKeySequence(Qt::Key_PageUp), &ReportViewer::showPreviousPage);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), &ReportViewer::showFirstPage);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_End), &ReportViewer::showLastPage);
    auto* print = new QShortcut(QKeySequence::Print, this);
    print->setContext(Qt::WidgetWithChildrenShortcut);
    connect(print, &QShortcut::activated, this, &ReportViewer::printRequested);
    // Brings the controls in line with the default-constructed document before any source is set.
    refresh();
}

// The bookmark list is refilled under a blocker, so clearing and adding rows does not fire
// currentRowChanged and jump pages. The saved tree flag is applied again because the new document
// may have bookmarks or none.
void ReportViewer::setReportSource(ReportDocument document) {
    m_document = std::move(document);
    m_page = 0;
    {
        const QSignalBlocker block(m_tree);
        m_tree->clear();
        for (const ReportBookmark& b : m_document.bookmarks) {
            m_tree->addItem(b.text);
        }
    }
    setDisplayGroupTree(m_groupTree);
    refresh();
}

void ReportViewer::setDisplayGroupTree(bool on) {
    m_groupTree = on;
    // The flag is kept even while the tree stays hidden for lack of bookmarks, so a later document
    // with bookmarks shows it.
    m_tree->setVisible(on && !m_document.bookmarks.empty());
}

// An out-of-range request is clamped: page 10 of a 3-page document shows index 2. The view scrolls
// back to the top only when the page actually changed.
void ReportViewer::showPage(int page) {
    const int count = m_document.pageCount();
    if (count == 0) {
        return;
    }
    page = std::clamp(page, 0, count - 1);
    const bool moved = page != m_page;
    m_page = page;
    refresh();
    if (moved) {
        m_scroll->verticalScrollBar()->setValue(0);
    }
}

// Any explicit factor leaves fitting mode and is clamped to 0.1 to 8.0. The combo is cleared, then
// set to the preset within 1e-6, if there is one: 1.3 leaves the box blank, while 1.25 selects
// "125%". The blocker stops this from calling zoomChosen again.
void ReportViewer::setZoom(double factor) {
    m_fit = Fit::None;
    m_zoom = std::clamp(factor, 0.1, 8.0);
    const QSignalBlocker block(m_zoomBox);
    m_zoomBox->setCurrentIndex(-1);
    for (int i = 0; i < int(std::size(kZoomChoices)); ++i) {
        if (kZoomChoices[i].fit == Fit::None && std::abs(kZoomChoices[i].factor - m_zoom) < 1e-6) {
            m_zoomBox->setCurrentIndex(i);
        }
    }
    refresh();
}

// Fit::None matches no row, so the combo stays as it was; updateFit then returns at once and the
// current zoom stays.
void ReportViewer::setFit(Fit fit) {
    m_fit = fit;
    const QSignalBlocker block(m_zoomBox);
    for (int i = 0; i < int(std::size(kZoomChoices)); ++i) {
        if (kZoomChoices[i].fit == fit && fit != Fit::None) {
            m_zoomBox->setCurrentIndex(i);
        }
    }
    updateFit();
    refresh();
}

// Ignores rows outside the table, such as -1 for an empty selection.
void ReportViewer::zoomChosen(int index) {
    if (index < 0 || index >= int(std::size(kZoomChoices))) {
        return;
    }
    const ZoomChoice& z = kZoomChoices[index];
    if (z.fit != Fit::None) {
        setFit(z.fit);
    } else {
        setZoom(z.factor);
    }
}

// Falls back to 96 when the reported logical DPI is not positive.
double ReportViewer::screenDpi() const {
    const double dpi = logicalDpiX();
    return dpi > 0 ? dpi : 96.0;
}

// Converts the page size from points to screen pixels at 72 points per inch. The room is the
// viewport less 28 px, the label's 12 px margins on each side plus 4 px. A page 612 points wide at
// 96 DPI is 816 px; a viewport 844 px wide leaves 816 px, giving a zoom of 1.0.
void ReportViewer::updateFit() {
    if (m_fit == Fit::None) {
        return;
    }
    const QSizeF page = m_document.pageSizePoints() / 72.0 * screenDpi();
    const QSize room = m_scroll->viewport()->size() - QSize(24 + 4, 24 + 4);
    // A page with no width, or a viewport no larger than the margins, keeps the previous zoom.
    if (page.width() <= 0 || room.width() <= 0 || room.height() <= 0) {
        return;
    }
    double zoom = room.width() / page.width();
    if (m_fit == Fit::WholePage) {
        // Whole Page takes the smaller of the width and height ratios, so the full page fits both
        // ways.
        zoom = std::min(zoom, room.height() / page.height());
    }
    m_zoom = std::clamp(zoom, 0.1, 8.0);
}

// Only the fitting modes re-render on resize; a fixed zoom keeps its image and the scroll area
// adjusts.
void ReportViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_fit != Fit::None) {
        updateFit();
        refresh();
    }
}

void ReportViewer::refresh() {
    const int count = m_document.pageCount();
    {
        const QSignalBlocker block(m_pageBox);
        // The maximum is at least 1, so the box keeps a valid range for an empty document.
        m_pageBox->setMaximum(std::max(1, count));
        m_pageBox->setValue(m_page + 1);
    }
    m_pageCount->setText(tr("of %1").arg(count));
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < count);
    m_last->setEnabled(m_page + 1 < count);
    m_print->setEnabled(count > 0);
    m_export->setEnabled(count > 0);
    m_exportCsv->setEnabled(count > 0);
    {
        const QSignalBlocker block(m_tree);
        int row = -1;
        // Picks the last bookmark in list order whose page is at or before the current page: with
        // bookmarks on pages 0, 3 and 7, page 5 selects row 1. When no bookmark qualifies the row
        // is -1, which clears the selection.
        for (int i = 0; i < int(m_document.bookmarks.size()); ++i) {
            if (m_document.bookmarks[size_t(i)].page <= m_page) {
                row = i;
            }
        }
        m_tree->setCurrentRow(row);
    }
    if (count == 0) {
        m_pageImage->clear();
        return;
    }
    // The page is rendered at zoom times DPI times the device pixel ratio, and the pixmap is
    // tagged with that ratio, so the page stays sharp on high-density screens while its logical
    // size matches the zoom.
    const double ratio = devicePixelRatioF();
    QImage image = RenderReportPage(m_document, m_page, m_zoom * screenDpi() * ratio);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    m_pageImage->setPixmap(pixmap);
    // adjustSize resizes the non-resizable label to the new image, so the scroll range follows the
    // zoom.
    m_pageImage->adjustSize();
}

}  // namespace kelvo
