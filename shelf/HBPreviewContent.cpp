// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBPreviewContent.h"

#include "HBPdfPages.h"
#include "HBTypeIcons.h"
#include "ShelfLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QListWidget>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPromise>
#include <QThreadPool>
#include <QVBoxLayout>

#include <memory>

namespace HBPreviewContent {

namespace {

constexpr int iconExtent = 128;

/// Runs `work` (given the promise to fill) on the thread pool. Qt Concurrent would do the
/// same but is one more library to load when the program starts.
template <typename T, typename Work> QFuture<T> runInPool(Work work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        work(*promise);
        promise->finish();
    });
    return future;
}
constexpr int margin = 12;

QLabel *makeLabel(const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

/// The type icon with the file's name, size and type, or with `message` in place of the
/// size and type when the file can't be shown.
QWidget *makeFileView(const QString &path, const QSize &size, QWidget *parent, const QString &message = {})
{
    auto *view = new QWidget(parent);
    view->setObjectName(message.isEmpty() ? QStringLiteral("filePreview") : QStringLiteral("missingPreview"));
    view->resize(size);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addStretch();

    const QFileInfo info(path);
    const QImage picture = message.isEmpty()
        ? HBTypeIcons::imageForFile(path, QSize(iconExtent, iconExtent))
        : HBTypeIcons::imageForExtension(info.suffix(), QSize(iconExtent, iconExtent));
    auto *icon = new QLabel(view);
    icon->setObjectName(QStringLiteral("typeIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(QPixmap::fromImage(picture));
    layout->addWidget(icon);
    layout->addWidget(makeLabel(info.fileName(), view, true));
    if (message.isEmpty()) {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
        layout->addWidget(makeLabel(QLocale().formattedDataSize(info.size()), view));
        layout->addWidget(makeLabel(type.comment().isEmpty() ? type.name() : type.comment(), view));
    } else {
        layout->addWidget(makeLabel(message, view));
    }
    layout->addStretch();
    return view;
}

QWidget *makeTextView(const QString &path, const QSize &size, QWidget *parent)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcShelf, "The preview can't read %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return makeFileView(path, size, parent, unreadableText());
    }
    const QByteArray bytes = file.read(textLimit);
    const bool truncated = !file.atEnd();
    // Invalid UTF-8 shows as replacement characters rather than refusing the file.
    QString text = QString::fromUtf8(bytes);
    if (truncated)
        text += QStringLiteral("\n\n[…] The preview shows the first %1.")
                    .arg(QLocale().formattedDataSize(textLimit));

    auto *view = new QPlainTextEdit(parent);
    view->setObjectName(QStringLiteral("textPreview"));
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setFocusPolicy(Qt::NoFocus);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Lines wrap: there is never anything to scroll sideways to.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setPlainText(text);
    view->resize(size);
    return view;
}

QWidget *makeFolderView(const QString &path, const QSize &size, QWidget *parent)
{
    const QDir dir(path);
    if (!dir.isReadable()) {
        qCWarning(lcShelf, "The preview can't list %s", qPrintable(path));
        return makeFileView(path, size, parent, unreadableText());
    }
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
        QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);

    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("folderPreview"));
    view->resize(size);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    // The popover's title already names the folder: the listing says only what it holds.
    const QString count = entries.isEmpty()
        ? QCoreApplication::translate("HBPreviewContent", "The folder is empty.")
        : entries.size() == 1
        ? QCoreApplication::translate("HBPreviewContent", "1 item")
        : QCoreApplication::translate("HBPreviewContent", "%1 items").arg(entries.size());
    layout->addWidget(makeLabel(count, view, true));

    auto *list = new QListWidget(view);
    list->setObjectName(QStringLiteral("folderEntries"));
    list->setFocusPolicy(Qt::NoFocus);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setUniformItemSizes(true);
    const QIcon folderIcon = QIcon::fromTheme(QStringLiteral("folder"),
        QIcon(QPixmap::fromImage(HBTypeIcons::fallbackImage(HBTypeIcons::Kind::Folder, QSize(32, 32)))));
    const qsizetype shown = qMin<qsizetype>(entries.size(), folderEntryLimit);
    for (qsizetype i = 0; i < shown; ++i) {
        const QFileInfo &entry = entries.at(i);
        const QIcon icon = entry.isDir() ? folderIcon : HBTypeIcons::iconForExtension(entry.suffix());
        list->addItem(new QListWidgetItem(icon, entry.fileName()));
    }
    if (entries.size() > shown)
        list->addItem(QStringLiteral("… and %1 more").arg(entries.size() - shown));
    layout->addWidget(list);
    return view;
}

} // namespace

QString missingText()
{
    return QStringLiteral("The file can't be found.");
}

QString unreadableText()
{
    return QStringLiteral("The file can't be read.");
}

Kind kindOf(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return Kind::Missing;
    if (info.isDir())
        return Kind::Folder;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (type.inherits(QStringLiteral("application/pdf")))
        return Kind::Pdf;
    if (type.name().startsWith(QLatin1String("image/"))
        && QImageReader::supportedMimeTypes().contains(type.name().toLatin1()))
        return Kind::Picture;
    // Source files, scripts, JSON and XML all derive from plain text.
    if (type.inherits(QStringLiteral("text/plain")))
        return Kind::Text;
    return Kind::Other;
}

QWidget *makeView(const QString &path, Kind kind, const QSize &size, QWidget *parent)
{
    switch (kind) {
    case Kind::Picture:
        return new HBPreviewPictureView(path, size, parent);
    case Kind::Text:
        return makeTextView(path, size, parent);
    case Kind::Pdf:
        return new HBPreviewPdfView(path, size, parent);
    case Kind::Folder:
        return makeFolderView(path, size, parent);
    case Kind::Other:
        return makeFileView(path, size, parent);
    case Kind::Missing:
        break;
    }
    return makeFileView(path, size, parent, missingText());
}

} // namespace HBPreviewContent

// ---- Pictures ----

HBPreviewPictureView::HBPreviewPictureView(const QString &path, const QSize &size, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("picturePreview"));
    resize(size);
    connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, [this] {
        m_image = m_watcher.future().resultCount() > 0 ? m_watcher.result() : QImage();
        m_loaded = true;
        update();
        Q_EMIT loaded();
    });
    // Decoded at the pixels the view has on its screen, so that it is sharp on a dense one.
    const QSize box = size * devicePixelRatioF();
    m_watcher.setFuture(HBPreviewContent::runInPool<QImage>(
        [path, box](QPromise<QImage> &promise) { promise.addResult(decode(path, box)); }));
}

HBPreviewPictureView::~HBPreviewPictureView()
{
    // The decoding runs to its end on its own; its result is dropped.
    m_watcher.disconnect(this);
}

QSize HBPreviewPictureView::fittedSize(const QSize &full, const QSize &box)
{
    if (full.isEmpty() || box.isEmpty())
        return {};
    if (full.width() <= box.width() && full.height() <= box.height())
        return full;
    return full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage HBPreviewPictureView::decode(const QString &path, const QSize &box)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid()) {
        // The scaled size applies before the picture is turned: a picture that its metadata
        // turns a quarter is fitted with its sides swapped.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize fitted = fittedSize(full, turned ? box.transposed() : box);
        // Readers that can (JPEG) decode straight at this size; the others decode and scale
        // within the reader, without handing a full-sized picture on.
        if (fitted.isValid() && fitted != full)
            reader.setScaledSize(fitted);
    }
    QImage image = reader.read();
    if (image.isNull())
        qCWarning(
            lcShelf, "The preview can't decode %s: %s", qPrintable(path), qPrintable(reader.errorString()));
    return image;
}

void HBPreviewPictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_loaded)
        return;
    if (m_image.isNull()) {
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, HBPreviewContent::unreadableText());
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Decoded at most at the view's size: only a picture turned by the decoder or shown on
    // a screen of another density needs scaling here.
    QSizeF shown = QSizeF(m_image.size()) / devicePixelRatioF();
    if (shown.width() > width() || shown.height() > height())
        shown.scale(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(), shown);
    target.moveCenter(QRectF(rect()).center());
    painter.drawImage(target, m_image);
}

// ---- PDF pages ----

HBPreviewPdfView::HBPreviewPdfView(const QString &path, const QSize &size, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("pdfPreview"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    resize(size);
    auto *pages = new QWidget(this);
    m_pages = new QVBoxLayout(pages);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_pages->setSpacing(8);
    m_status = HBPreviewContent::makeLabel(QString(), pages);
    m_pages->addWidget(m_status);
    m_pages->addStretch();
    setWidget(pages);

    connect(&m_watcher, &QFutureWatcher<Page>::resultReadyAt, this,
        [this](int index) { addPage(m_watcher.resultAt(index)); });
    connect(&m_watcher, &QFutureWatcher<Page>::finished, this, &HBPreviewPdfView::renderingFinished);

    // Pages as wide as the view leaves beside its scroll bar, in the screen's pixels.
    const int width = qMax(
        1, int((size.width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent)) * devicePixelRatioF()));
    m_watcher.setFuture(HBPreviewContent::runInPool<Page>([path, width](QPromise<Page> &promise) {
        int count = 0;
        QImage first = HBPdfPages::page(path, 0, width, &count);
        if (first.isNull())
            return;
        promise.addResult(Page{std::move(first), count});
        const int last = qMin(count, HBPreviewContent::pdfPageLimit);
        for (int index = 1; index < last && !promise.isCanceled(); ++index)
            promise.addResult(Page{HBPdfPages::page(path, index, width), count});
    }));
}

HBPreviewPdfView::~HBPreviewPdfView()
{
    // Pages not rendered yet are not rendered for nothing.
    m_watcher.disconnect(this);
    m_watcher.cancel();
}

void HBPreviewPdfView::addPage(const Page &page)
{
    m_pageCount = page.pageCount;
    if (page.image.isNull())
        return;
    auto *label = new QLabel(widget());
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QImage image = page.image;
    image.setDevicePixelRatio(devicePixelRatioF());
    label->setPixmap(QPixmap::fromImage(image));
    // Before the status line and the stretch, after the pages shown so far.
    m_pages->insertWidget(m_rendered, label);
    ++m_rendered;
}

void HBPreviewPdfView::renderingFinished()
{
    m_finished = true;
    if (m_rendered == 0) {
        qCWarning(lcShelf, "The preview can't render the PDF");
        m_status->setText(HBPreviewContent::unreadableText());
    } else if (m_pageCount > m_rendered) {
        m_status->setText(
            QStringLiteral("The preview shows the first %1 of %2 pages.").arg(m_rendered).arg(m_pageCount));
    } else {
        m_status->hide();
    }
    Q_EMIT finished();
}
