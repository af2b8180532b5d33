// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QSize>
#include <QString>

class QVBoxLayout;
class QWidget;

/// The inside of the preview popover: a view chosen by what the file is. Pictures are
/// decoded at the size they are shown (never whole when they are larger), text and source
/// files show as text, PDF pages are rendered by the PDF module and scroll, folders list
/// their entries, and anything else shows its type icon with its name, size and type. A
/// file that is gone or can't be read says so. Main thread; decoding and rendering run on
/// the thread pool and land in a view only while it exists.
namespace HBPreviewContent {

/// What a file is shown as.
enum class Kind { Picture, Text, Pdf, Folder, Other, Missing };

/// The kind of the file or folder at `path`, by its MIME type (name and content).
Kind kindOf(const QString &path);

/// The most text read from a text file; a longer file shows its beginning and says so.
inline constexpr qint64 textLimit = 512 * 1024;
/// The most entries listed for a folder, and pages rendered for a PDF.
inline constexpr int folderEntryLimit = 2000;
inline constexpr int pdfPageLimit = 200;

/// A new view of the file at `path` as `kind`, laid out for `size`.
QWidget *makeView(const QString &path, Kind kind, const QSize &size, QWidget *parent = nullptr);

/// The text the picture and PDF views show while their content is being made, and the
/// messages of the views that can't show their file.
QString missingText();
QString unreadableText();

} // namespace HBPreviewContent

/// A picture scaled to fit its view, decoded off the main thread at that size.
class HBPreviewPictureView : public QWidget
{
    Q_OBJECT

public:
    HBPreviewPictureView(const QString &path, const QSize &size, QWidget *parent = nullptr);
    ~HBPreviewPictureView() override;

    /// The decoding finished (with a picture, or with none when the file can't be decoded).
    bool isLoaded() const { return m_loaded; }
    QImage image() const { return m_image; }

    /// The size a `full`-sized picture is decoded at to fit `box`: never larger than the
    /// picture itself.
    static QSize fittedSize(const QSize &full, const QSize &box);
    /// The picture at `path` decoded to fit `box` (turned as its metadata says); null when
    /// it can't be decoded. Any thread.
    static QImage decode(const QString &path, const QSize &box);

Q_SIGNALS:
    /// The decoding finished.
    void loaded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFutureWatcher<QImage> m_watcher;
    QImage m_image;
    bool m_loaded = false;
};

/// The pages of a PDF one below the other, rendered one by one off the main thread at the
/// view's width; the view scrolls.
class HBPreviewPdfView : public QScrollArea
{
    Q_OBJECT

public:
    HBPreviewPdfView(const QString &path, const QSize &size, QWidget *parent = nullptr);
    ~HBPreviewPdfView() override;

    /// Pages shown so far.
    int renderedPages() const { return m_rendered; }
    /// The rendering finished; pageCount() is then the document's number of pages (0 when
    /// it can't be read).
    bool isFinished() const { return m_finished; }
    int pageCount() const { return m_pageCount; }

Q_SIGNALS:
    void finished();

private:
    struct Page
    {
        QImage image;
        int pageCount = 0;
    };
    void addPage(const Page &page);
    void renderingFinished();

    QFutureWatcher<Page> m_watcher;
    QVBoxLayout *m_pages;
    QLabel *m_status;
    int m_rendered = 0;
    int m_pageCount = 0;
    bool m_finished = false;
};
