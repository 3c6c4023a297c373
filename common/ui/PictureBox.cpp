/*
 * Builds a picture frame with a caption, path field, browse button and stretch check box, and
 * keeps the loaded picture in m_pixmap. Each path change, whether typed or browsed, goes through
 * setPath: it fills the field, probes the file, loads the picture and redraws it through
 * applyStretch. Typing and browsing both end by emitting pathChanged with the trimmed path. The
 * file dialog and messages go through the installed prompter, so tests can script them.
 */
#include "common/ui/PictureBox.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/ui/Prompter.h"

namespace kelvo {

// Grid layout: the picture spans row 0. Row 1 holds the caption, the path field and the narrow
// browse button, and only the path column stretches. Row 2 holds the check box. The caption stays
// hidden until setCaption gives it text.
PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_image = new QLabel;
    m_image->setFrameShape(QFrame::StyledPanel);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumSize(160, 120);
    m_image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_path = new QLineEdit;
    m_browse = new QPushButton(QStringLiteral("..."));
    m_browse->setMaximumWidth(32);
    m_stretch = new QCheckBox(QStringLiteral("Stretch to fit"));
    m_caption = new QLabel;
    // As the path field's buddy, the caption's Alt letter moves the focus to the field.
    m_caption->setBuddy(m_path);
    m_caption->hide();
    layout->addWidget(m_image, 0, 0, 1, 3);
    layout->addWidget(m_caption, 1, 0);
    layout->addWidget(m_path, 1, 1);
    layout->addWidget(m_browse, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->addWidget(m_stretch, 2, 0, 1, 3);
    connect(m_browse, &QPushButton::clicked, this, &PictureBox::browse);
    connect(m_stretch, &QCheckBox::toggled, this, &PictureBox::applyStretch);
    // Enter or leaving the field reloads from the typed text with no message on failure, unlike
    // browse, and then reports the trimmed path.
    connect(m_path, &QLineEdit::editingFinished, this, [this] {
        setPath(m_path->text());
        emit pathChanged(path());
    });
}

void PictureBox::setObjectNames(const QString& pathName, const QString& browseName,
                                const QString& stretchName, const QString& imageName) {
    m_path->setObjectName(pathName);
    m_browse->setObjectName(browseName);
    m_stretch->setObjectName(stretchName);
    m_image->setObjectName(imageName);
    // Drops the first three characters and puts "lbl" before the rest: "txtLogoPath" gives
    // "lblLogoPath"; a name of three characters or fewer gives just "lbl".
    m_caption->setObjectName(QStringLiteral("lbl") + pathName.mid(3));  // txtX -> lblX
}

void PictureBox::setCaption(const QString& caption) {
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
}

QString PictureBox::path() const {
    // Trimmed, so spaces around the typed path never reach callers or pathChanged.
    return m_path->text().trimmed();
}

// Checks in order: a blank path is Empty; a path that is not an existing regular file, a folder
// included, is Missing; a file with no format QImageReader recognises is NotAPicture. Nothing is
// decoded here, so a file can pass and still fail to load.
PictureBox::LoadResult PictureBox::probe(const QString& path) {
    if (path.trimmed().isEmpty()) {
        return LoadResult::Empty;
    }
    const QFileInfo info(path.trimmed());
    if (!info.exists() || !info.isFile()) {
        return LoadResult::Missing;
    }
    QImageReader reader(info.absoluteFilePath());
    if (!reader.canRead()) {
        return LoadResult::NotAPicture;
    }
    return LoadResult::Loaded;
}

PictureBox::LoadResult PictureBox::setPath(const QString& path) {
    m_path->setText(path);
    // The old picture is dropped first, so a path that fails leaves the frame empty rather than
    // showing the previous one.
    m_pixmap = QPixmap();
    const LoadResult r = probe(path);
    if (r == LoadResult::Loaded) {
        m_pixmap.load(path.trimmed());
    }
    applyStretch();
    // A file that probe accepted but QPixmap could not load is reported as NotAPicture rather than
    // Loaded.
    return m_pixmap.isNull() && r == LoadResult::Loaded ? LoadResult::NotAPicture : r;
}

bool PictureBox::stretch() const {
    return m_stretch->isChecked();
}

void PictureBox::setStretch(bool stretch) {
    m_stretch->setChecked(stretch);
    // Redrawn here too, because toggled fires only when the state changes and setPath may have
    // loaded a new picture since.
    applyStretch();
}

void PictureBox::setReadOnly(bool readOnly) {
    m_path->setReadOnly(readOnly);
    m_browse->setEnabled(!readOnly);
    m_stretch->setEnabled(!readOnly);
}

bool PictureBox::hasPicture() const {
    return !m_pixmap.isNull();
}

void PictureBox::applyStretch() {
    if (m_pixmap.isNull()) {
        m_image->setPixmap(QPixmap());
        return;
    }
    // Stretched: the picture fills the frame; otherwise it is shown at its own
    // size (scaled down only when larger than the frame).
    const QSize frame = m_image->contentsRect().size().expandedTo(QSize(160, 120));
    if (stretch()) {
        // Scaled contents stretch the picture to the label's whole size, so the aspect ratio is
        // not kept.
        m_image->setScaledContents(true);
        m_image->setPixmap(m_pixmap);
    } else {
        m_image->setScaledContents(false);
        if (m_pixmap.width() > frame.width() || m_pixmap.height() > frame.height()) {
            m_image->setPixmap(
                m_pixmap.scaled(frame, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        } else {
            m_image->setPixmap(m_pixmap);
        }
    }
}

void PictureBox::browse() {
    // Cancel returns no value and leaves the path, the picture and the signal untouched.
    const auto chosen =
        prompter().chooseFile(window(), QStringLiteral("Open"), m_startFolder,
                              QStringLiteral("Pictures (*.jpg *.jpeg *.gif *.bmp)"));
    if (!chosen) {
        return;
    }
    const LoadResult r = setPath(*chosen);
    if (r == LoadResult::Missing) {
        prompter().info(window(), QStringLiteral("An error occured while opening file: ") + *chosen,
                        QStringLiteral("File not found"), PromptIcon::Warning);
    } else if (r == LoadResult::NotAPicture) {
        prompter().info(window(),
                        QStringLiteral("The file is not a picture Kelvo can read: ") + *chosen);
    }
    // Emitted whatever the outcome, so the owner gets the chosen path even when it could not be
    // shown.
    emit pathChanged(path());
}

}  // namespace kelvo
