#pragma once
// A picture frame with its path field, "..." browse button and "Stretch to
// fit" check box, as the horse and company windows show them.

#include <QPixmap>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvo {

class PictureBox : public QWidget {
    Q_OBJECT
  public:
    enum class LoadResult { Loaded, Empty, Missing, NotAPicture };

    // objectPrefix names the parts: <prefix>Path, <prefix>Browse,
    // <prefix>Stretch, <prefix>Image (e.g. "txtstrLogoPath" style names are
    // given with setObjectNames).
    explicit PictureBox(QWidget* parent = nullptr);
    void setObjectNames(const QString& pathName, const QString& browseName,
                        const QString& stretchName, const QString& imageName);

    // The caption left of the path field (lbl + the path field's name
    // without its "txt"); none at first.
    void setCaption(const QString& caption);
    QLabel* caption() const { return m_caption; }

    QString path() const;
    // Puts the path in the field and shows the picture (no message).
    LoadResult setPath(const QString& path);
    bool stretch() const;
    void setStretch(bool stretch);
    void setReadOnly(bool readOnly);
    // The folder the browse dialog starts in.
    void setStartFolder(const QString& folder) { m_startFolder = folder; }

    QLineEdit* pathField() const { return m_path; }
    QPushButton* browseButton() const { return m_browse; }
    QCheckBox* stretchBox() const { return m_stretch; }
    QLabel* image() const { return m_image; }
    bool hasPicture() const;

    // Loads a picture file; what went wrong, if anything.
    static LoadResult probe(const QString& path);

    // The picture filter of the browse dialog.
    static QString filter() { return QStringLiteral("Pictures (*.jpg *.jpeg *.gif *.bmp *.png)"); }

  signals:
    void pathChanged(const QString& path);

  private:
    void browse();
    void applyStretch();
    QLineEdit* m_path;
    QPushButton* m_browse;
    QCheckBox* m_stretch;
    QLabel* m_image;
    QLabel* m_caption;
    QString m_startFolder;
    QPixmap m_pixmap;
};

}  // namespace kelvo
