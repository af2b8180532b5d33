// SPDX-License-Identifier: GPL-3.0-or-later
// The pasteboard adapter over real QMimeData: what Linux sources offer becomes Kelvora's
// types in the stored formats, and what Kelvora writes is what Linux programs read.
#include "HBMimePasteboard.h"
#include "ForeignMimeData.h"
#include "HBDraggingInfo.h"
#include "HBMimeTypes.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QColor>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStringEncoder>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace T = PasteboardTypes;
namespace M = HBMimeTypes;

namespace {

// Encodes an 8×6 image of one colour into memory in the named Qt image format. The rows compare
// the results of separate calls byte for byte, so they rely on equal input encoding to equal
// bytes.
QByteArray picture(const char *format)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Encodes the text as UTF-16LE, optionally with the FF FE byte order mark in front. For example,
// "ab" gives 61 00 62 00, or FF FE 61 00 62 00 with the mark.
QByteArray utf16le(const QString &text, bool bom)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    QByteArray bytes = encoder.encode(text);
    return bom ? QByteArray("\xFF\xFE", 2) + bytes : bytes;
}

// Builds the expected property-list bytes with the same PropertyList calls the adapter's output is
// compared against.
QByteArray stringsPlist(const QStringList &strings)
{
    return PropertyList::xmlStringArray(strings);
}

QByteArray listsPlist(const QVariantList &lists)
{
    return PropertyList::toXml(lists);
}

// One reading row: the MIME formats and bytes a source offers, the Kelvora types that must appear,
// and the types that must not.
struct ReadCase
{
    const char *name;
    // Pairs are offered in this order and handed unchanged to ForeignMimeData.
    QList<std::pair<QString, QByteArray>> offered;
    /// Kelvora types expected, with their data; a null QByteArray means "offered, any data".
    QList<std::pair<QString, QByteArray>> expected;
    /// Kelvora types that must not be offered.
    QStringList absent;
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

// An empty fixture that exists only to parametrise the reading rows.
class MimeReading : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(MimeReading, OffersKelvoraTypesBesideTheMimeTypes)
{
    const ReadCase &c = GetParam();
    // The adapter reads through the ForeignMimeData object, which holds only the offered pairs.
    ForeignMimeData mime(c.offered);
    HBMimePasteboard pasteboard(&mime);

    // types() must list both the derived Kelvora types and every offered MIME format.
    const QStringList types = pasteboard.types();
    for (const auto &[type, bytes] : c.expected) {
        ASSERT_TRUE(types.contains(type)) << qPrintable(type) << " in " << qPrintable(types.join(u", "));
        // Only a null array means "any data". The DirectSave row passes QByteArray(""), which is
        // empty but not null, so that type's data must be empty.
        if (!bytes.isNull()) {
            EXPECT_EQ(pasteboard.dataForType(type), bytes) << qPrintable(type);
        }
    }
    for (const QString &type : c.absent)
        EXPECT_FALSE(types.contains(type)) << qPrintable(type);
    // Every MIME type the source offers passes through, with its bytes unchanged.
    for (const auto &[format, bytes] : c.offered) {
        EXPECT_TRUE(types.contains(format)) << qPrintable(format);
        EXPECT_EQ(pasteboard.dataForType(format), bytes) << qPrintable(format);
    }
}

const QString kLinkUrl = QStringLiteral("https://example.org/docs/page.html");

// In these rows, file URLs become paths, with %20 decoded and "#" comment lines dropped, while web
// URLs go to the URL type. GNOME's list starts with the word "copy". A browser link yields a
// titled URL list from the UTF-16 Mozilla URL or from _NETSCAPE_URL, and a URL without a title
// yields an untitled one. UTF-8 text wins over plain text, and plain text that is not valid UTF-8
// is read as Latin-1. HTML is re-encoded to UTF-8, with its meta charset rewritten. HTML that is
// only an img becomes the Chromium image type. Bytes that are not a picture give no picture.
INSTANTIATE_TEST_SUITE_P(Sources, MimeReading,
    ::testing::Values(
        ReadCase{"FileManagerFiles",
            {{M::UriList, "file:///home/u/a%20b.txt\r\n# a comment\r\nfile:///home/u/c.pdf\r\n"}},
            {{T::NSFilenamesPboardType,
                stringsPlist(
                    QStringList{QStringLiteral("/home/u/a b.txt"), QStringLiteral("/home/u/c.pdf")})}},
            {T::NSURLPboardType}},
        ReadCase{"FilesAndWebAddressInOneList", {{M::UriList, "file:///tmp/x\nhttps://example.org/y.png\n"}},
            {{T::NSFilenamesPboardType, stringsPlist(QStringList{QStringLiteral("/tmp/x")})},
                {T::NSURLPboardType, stringsPlist(QStringList{QStringLiteral("https://example.org/y.png")})}},
            {}},
        ReadCase{"GnomeCopiedFiles", {{M::GnomeCopiedFiles, "copy\nfile:///home/u/one\nfile:///home/u/two"}},
            {{T::NSFilenamesPboardType,
                stringsPlist(QStringList{QStringLiteral("/home/u/one"), QStringLiteral("/home/u/two")})}},
            {}},
        ReadCase{"BrowserLink",
            {{M::MozUrl, utf16le(kLinkUrl + u"\nThe Docs", false)},
                {M::NetscapeUrl, (kLinkUrl + u"\nThe Docs").toUtf8()}, {M::PlainText, kLinkUrl.toUtf8()},
                {M::Html, "<a href=\"" + kLinkUrl.toUtf8() + "\">The Docs</a>"}},
            {{T::WebURLsWithTitlesPboardType,
                 listsPlist(QVariantList{QStringList{kLinkUrl}, QStringList{QStringLiteral("The Docs")}})},
                {T::NSURLPboardType, stringsPlist(QStringList{kLinkUrl})},
                {T::NSStringPboardType, kLinkUrl.toUtf8()},
                {T::NSHTMLPboardType, "<a href=\"" + kLinkUrl.toUtf8() + "\">The Docs</a>"}},
            {T::NSFilenamesPboardType, T::ChromiumImageHTML}},
        ReadCase{"LinkAsQtPresentsIt",
            {{M::UriList, "https://example.org/docs/page.html\r\nDocs:%20Intro\r\n"},
                {M::NetscapeUrl, "https://example.org/docs/page.html\nDocs: Intro"}},
            {{T::NSURLPboardType, stringsPlist(QStringList{kLinkUrl})},
                {T::WebURLsWithTitlesPboardType,
                    listsPlist(
                        QVariantList{QStringList{kLinkUrl}, QStringList{QStringLiteral("Docs: Intro")}})}},
            {}},
        ReadCase{"NetscapeUrlWithoutTitle", {{M::NetscapeUrl, kLinkUrl.toUtf8()}},
            {{T::WebURLsWithTitlesPboardType, listsPlist(QVariantList{QStringList{kLinkUrl}})},
                {T::NSURLPboardType, stringsPlist(QStringList{kLinkUrl})}},
            {}},
        ReadCase{"Utf8Text",
            {{M::PlainTextUtf8, "Grüße\n"},
                {M::PlainText,
                    "Gr\xFC\xDF"
                    "e\n"}},
            {{T::NSStringPboardType, "Grüße\n"}}, {}},
        ReadCase{"Latin1PlainText", {{M::PlainText, QByteArray("caf\xE9")}},
            {{T::NSStringPboardType, "café"}}, {}},
        ReadCase{"ChromiumPicture",
            {{M::Html,
                 utf16le(
                     QStringLiteral(
                         "<meta charset='utf-8'><img src=\"https://cdn.example.org/p/cat.png\" alt=\"cat\">"),
                     true)},
                {M::OctetStream, picture("PNG")}},
            {{T::ChromiumImageHTML,
                 "<meta charset='utf-8'><img src=\"https://cdn.example.org/p/cat.png\" alt=\"cat\">"},
                {T::NSHTMLPboardType,
                    "<meta charset='utf-8'><img src=\"https://cdn.example.org/p/cat.png\" alt=\"cat\">"},
                {T::NSTIFFPboardType, picture("PNG")}},
            {}},
        ReadCase{"FirefoxPicture",
            {{M::ImagePng, picture("PNG")}, {M::ImageJpeg, picture("JPEG")},
                {M::UriList, "https://cdn.example.org/p/cat.png\r\n"},
                {M::Html,
                    "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n<img "
                    "src=\"https://cdn.example.org/p/cat.png\" alt=\"Katze\">"}},
            {{T::NSTIFFPboardType, picture("PNG")},
                {T::NSURLPboardType,
                    stringsPlist(QStringList{QStringLiteral("https://cdn.example.org/p/cat.png")})},
                {T::ChromiumImageHTML, QByteArray()}},
            {T::NSFilenamesPboardType}},
        ReadCase{"HtmlWithMetaCharset",
            {{M::Html,
                QByteArray("<meta charset=\"iso-8859-1\"><p>Cr\xE8me br\xFBl\xE9"
                           "e</p>")}},
            {{T::NSHTMLPboardType, "<meta charset=\"utf-8\"><p>Crème brûlée</p>"}}, {T::ChromiumImageHTML}},
        ReadCase{"HtmlUtf16WithBomThatIsNotAPicture",
            {{M::Html, utf16le(QStringLiteral("<b>fett</b> <img src=x.png>"), true)}},
            {{T::NSHTMLPboardType, "<b>fett</b> <img src=x.png>"}}, {T::ChromiumImageHTML}},
        ReadCase{
            "OctetStreamThatIsNoPicture", {{M::OctetStream, "just some bytes"}}, {}, {T::NSTIFFPboardType}},
        ReadCase{"RichTextPdfRows",
            {{M::ApplicationRtf, "{\\rtf1 hi}"}, {M::Pdf, "%PDF-1.4 ..."}, {M::KelvoraRows, "rows"}},
            {{T::NSRTFPboardType, "{\\rtf1 hi}"}, {T::NSPDFPboardType, "%PDF-1.4 ..."},
                {T::DragIdentifier, "rows"}},
            {T::NSStringPboardType}},
        // A browser's picture drag promises the picture too; the picture wins by priority,
        // and the promise has no data of its own, so it is never stored.
        ReadCase{"DirectSaveIsAPromiseWithoutData",
            {{M::DirectSave, "cat.png"}, {M::OctetStream, picture("PNG")}},
            {{T::NSTIFFPboardType, picture("PNG")}, {T::NSFilesPromisePboardType, QByteArray("")}}, {}}),
    [](const ::testing::TestParamInfo<ReadCase> &row) { return std::string(row.param.name); });

// Qt objects set with setImageData and setColorData, not raw bytes, must still come out as stored
// bytes.
TEST(MimeReading, InProcessPictureAndColourBecomeStoredBytes)
{
    QMimeData mime;
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    mime.setImageData(image);
    mime.setColorData(QColor(255, 128, 0));
    HBMimePasteboard pasteboard(&mime);

    // Only the size and one pixel are checked. The stored bytes just have to decode back to the
    // 3×2 red picture.
    const QImage stored = QImage::fromData(pasteboard.dataForType(T::NSTIFFPboardType));
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.size(), QSize(3, 2));
    EXPECT_EQ(stored.pixelColor(0, 0), QColor(Qt::red));

    // The colour is eight bytes, read as four native-endian 16-bit components. Each 8-bit channel
    // is scaled by 257: 255 gives 65535 (0xFFFF), 128 gives 32896 (0x8080), and 0 stays 0. Only
    // the first three components are checked.
    const QByteArray color = pasteboard.dataForType(T::NSColorPboardType);
    ASSERT_EQ(color.size(), 8);
    const auto *components = reinterpret_cast<const quint16 *>(color.constData());
    EXPECT_EQ(components[0], 0xFFFF);
    EXPECT_EQ(components[1], 0x8080);
    EXPECT_EQ(components[2], 0);
}

// A type that is not offered reads as null, while an offered type with zero bytes reads as empty
// but not null. Callers can therefore tell "offered but empty" from "not offered".
TEST(MimeReading, AbsentTypeIsNullAndOfferedEmptyTypeIsEmpty)
{
    QMimeData mime;
    // text/plain is offered with no bytes at all.
    mime.setData(QStringLiteral("text/plain"), QByteArray());
    HBMimePasteboard pasteboard(&mime);
    EXPECT_TRUE(pasteboard.dataForType(QStringLiteral("image/png")).isNull());
    EXPECT_TRUE(pasteboard.dataForType(T::NSFilenamesPboardType).isNull());
    const QByteArray text = pasteboard.dataForType(T::NSStringPboardType);
    EXPECT_FALSE(text.isNull());
    EXPECT_TRUE(text.isEmpty());
    // availableTypeFromArray returns the first listed type that is offered. It skips the file
    // list, which is absent, and picks the string type derived from the empty text/plain.
    EXPECT_EQ(pasteboard.availableTypeFromArray({T::NSFilenamesPboardType, T::NSStringPboardType}),
        QString(T::NSStringPboardType));
    // Asking for the property list of an absent type gives an invalid QVariant.
    EXPECT_EQ(pasteboard.propertyListForType(T::NSFilenamesPboardType), QVariant());
}

// The test passes as long as nothing crashes: 12 formats × 9 inputs give 108 pasteboards, and each
// reads every type it lists and then builds its outgoing mime data.
TEST(MimeReading, HostileBytesNeverCrash)
{
    const QStringList formats = {QStringLiteral("text/uri-list"),
        QStringLiteral("x-special/gnome-copied-files"), QStringLiteral("text/x-moz-url"),
        QStringLiteral("_NETSCAPE_URL"), QStringLiteral("text/plain;charset=utf-16"),
        QStringLiteral("text/plain;charset=no-such-charset"), QStringLiteral("text/plain"),
        QStringLiteral("text/html"), QStringLiteral("application/octet-stream"), QStringLiteral("image/png"),
        QStringLiteral("application/x-color"), QStringLiteral("application/x-qt-image")};
    QByteArray deepHtml;
    // The loop builds 20,000 copies of the same 14-byte opening with nothing closed, 280,000 bytes
    // in all.
    for (int i = 0; i < 20000; ++i)
        deepHtml += "<div><img src=";
    // The inputs are empty bytes, a lone byte order mark, broken URI lines, a truncated PNG,
    // conflicting meta charsets, deep nesting, and one mebibyte (1,048,576 bytes) of newlines.
    const QList<QByteArray> inputs = {
        QByteArray(),
        QByteArray("\xFF\xFE", 2),
        QByteArray("\xFF\xFEx", 3), // odd-length UTF-16
        QByteArray("\0\0\0\0\0", 5),
        QByteArray("file://\r\nfile:///\r\n:\r\n#\r\n%zz\r\nhttp://[::1\r\n"),
        QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xff\xff\xff"), // a PNG header that lies
        QByteArray("<meta charset=\"\"><meta charset=utf-16>\xC3"),
        deepHtml,
        QByteArray(1 << 20, '\n'),
    };
    for (const QString &format : formats) {
        for (const QByteArray &bytes : inputs) {
            // Each pasteboard offers a single format, so every reader path meets every input on
            // its own.
            ForeignMimeData mime({{format, bytes}});
            HBMimePasteboard pasteboard(&mime);
            for (const QString &type : pasteboard.types())
                pasteboard.dataForType(type);
            pasteboard.mimeData();
        }
    }
}

TEST(MimeTypes, TransferTypesAreRecognised)
{
    // X selection bookkeeping targets and browser side-channel formats count as transfer types.
    // Content formats do not, and neither does the X text target "TEXT".
    for (const char *name : {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "chromium/x-renderer-taint",
             "chromium/x-source-url", "XdndDirectSave0"})
        EXPECT_TRUE(M::isTransferType(QString::fromLatin1(name))) << name;
    for (const char *name :
        {"text/plain", "text/uri-list", "_NETSCAPE_URL", "application/octet-stream", "TEXT"})
        EXPECT_FALSE(M::isTransferType(QString::fromLatin1(name))) << name;
}

// formatsCanCarry decides from format names alone, without reading any data, whether an offer
// could yield one of the wanted types.
TEST(MimeTypes, DragFormatsAreJudgedByNameAlone)
{
    const QStringList shelf = {T::DragIdentifier, T::NSStringPboardType, T::NSFilenamesPboardType,
        T::NSTIFFPboardType, T::NSURLPboardType};
    EXPECT_TRUE(M::formatsCanCarry({QStringLiteral("text/uri-list")}, shelf));
    EXPECT_TRUE(M::formatsCanCarry({QStringLiteral("text/plain;charset=UTF-8")}, shelf));
    EXPECT_TRUE(M::formatsCanCarry({QStringLiteral("application/octet-stream")}, shelf));
    EXPECT_TRUE(M::formatsCanCarry({QStringLiteral("_NETSCAPE_URL")}, shelf));
    // Transfer types carry no content, so an offer made only of them is refused.
    EXPECT_FALSE(M::formatsCanCarry({QStringLiteral("TARGETS"), QStringLiteral("XdndDirectSave0")}, shelf));
    EXPECT_FALSE(M::formatsCanCarry({QStringLiteral("application/pdf")}, shelf));
    // A format is judged against the wanted list, so PDF fails for the shelf's types but passes
    // once the PDF type is wanted.
    EXPECT_TRUE(M::formatsCanCarry({QStringLiteral("application/pdf")}, {T::NSPDFPboardType}));
}

TEST(MimeTypes, HtmlDecoding)
{
    struct Row
    {
        const char *name;
        QByteArray bytes;
        QString expected;
    };
    // The en dash lies outside Latin-1, so the UTF-8 and UTF-16 rows can pass only if those
    // encodings are actually detected, not through the Latin-1 fallback.
    const QString text = QStringLiteral("<p>Ærø – ½</p>");
    QStringEncoder be(QStringConverter::Utf16BE);
    // A byte order mark picks the encoding, and UTF-16LE is recognised even without one. A meta
    // charset is obeyed but kept as written, and invalid UTF-8 falls back to Latin-1. A trailing
    // NUL is dropped.
    const Row rows[] = {
        {"Utf16LeWithBom", utf16le(text, true), text},
        {"Utf16BeWithBom", QByteArray("\xFE\xFF", 2) + QByteArray(be.encode(text)), text},
        {"Utf16LeWithoutBom", utf16le(text, false), text},
        {"Utf8WithBom", "\xEF\xBB\xBF" + text.toUtf8(), text},
        {"Utf8", text.toUtf8(), text},
        {"MetaHttpEquivLatin1",
            QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                       "charset=ISO-8859-1\"><p>\xC6r\xF8</p>"),
            QStringLiteral(
                "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\"><p>Ærø</p>")},
        {"InvalidUtf8FallsBackToLatin1", QByteArray("<p>\xC6</p>"), QStringLiteral("<p>Æ</p>")},
        {"TrailingNul", QByteArray("<p>x</p>\0", 9), QStringLiteral("<p>x</p>")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(M::decodeHtml(row.bytes), row.expected) << row.name;
}

TEST(MimeTypes, ImageOnlyHtml)
{
    // Only a single img counts, optionally with meta tags, html and body wrappers and fragment
    // comments around it, and matched without regard to case. Two images, an image inside a
    // paragraph, text beside it, or empty input do not count.
    const std::pair<const char *, bool> rows[] = {
        {"<img src=\"a.png\">", true},
        {"<meta charset='utf-8'><img src=\"a.png\" alt=\"x\"/>", true},
        {"<html><body>\n<!--StartFragment--><IMG SRC=a.png><!--EndFragment-->\n</body></html>", true},
        {"<img src=a.png><img src=b.png>", false},
        {"<p><img src=a.png></p>", false},
        {"look: <img src=a.png>", false},
        {"", false},
    };
    for (const auto &[html, expected] : rows)
        EXPECT_EQ(M::isImageOnlyHtml(QString::fromUtf8(html)), expected) << html;
}

TEST(MimeWriting, FileListGoesOutAsUriListAndPaths)
{
    HBMimePasteboard pasteboard;
    const QStringList paths = {QStringLiteral("/home/u/a b.txt"), QStringLiteral("/home/u/ü.png")};
    // The contents are cleared first, so types() must equal exactly the one type written.
    pasteboard.clearContents();
    ASSERT_TRUE(pasteboard.setPropertyList(paths, T::NSFilenamesPboardType));
    // What was written reads back exactly.
    EXPECT_EQ(pasteboard.types(), QStringList{T::NSFilenamesPboardType});
    EXPECT_EQ(pasteboard.dataForType(T::NSFilenamesPboardType), stringsPlist(paths));

    // mimeData() with no argument gives the drag form. Paths become CRLF-terminated file URLs,
    // with a space as %20 and ü as its UTF-8 bytes %C3%BC. The text is the paths joined by
    // newlines, and no GNOME list is added.
    const auto drag = pasteboard.mimeData();
    EXPECT_EQ(drag->data(QStringLiteral("text/uri-list")),
        QByteArray("file:///home/u/a%20b.txt\r\nfile:///home/u/%C3%BC.png\r\n"));
    ASSERT_EQ(drag->urls().size(), 2);
    EXPECT_EQ(drag->urls().at(1).toLocalFile(), paths.at(1));
    EXPECT_EQ(drag->text(), paths.join(u'\n'));
    EXPECT_FALSE(drag->hasFormat(QStringLiteral("x-special/gnome-copied-files")));

    // The clipboard form adds GNOME's list: "copy", then one URL per line, with no trailing
    // newline.
    const auto clip = pasteboard.mimeData(true);
    EXPECT_EQ(clip->data(QStringLiteral("x-special/gnome-copied-files")),
        QByteArray("copy\nfile:///home/u/a%20b.txt\nfile:///home/u/%C3%BC.png"));

    // Read back by a drop target, the list is the same file list again.
    HBMimePasteboard dropped(drag.get());
    EXPECT_EQ(dropped.propertyListForType(T::NSFilenamesPboardType).toStringList(), paths);
}

// File URLs are built without QUrl for the common paths; they must match QUrl's exactly.
TEST(MimeWriting, FileUrlsMatchQUrl)
{
    // The path is "/" followed by all 95 printable ASCII characters from 0x20 to 0x7E, so every
    // character that could need escaping is compared at once.
    QString everyPrintable = QStringLiteral("/");
    for (char16_t c = 0x20; c < 0x7f; ++c)
        everyPrintable.append(QChar(c));
    // The paths cover percent signs, dot segments, the root alone, non-ASCII, control characters,
    // a UNC-like double slash, a relative path and an empty string.
    const QStringList paths = {QStringLiteral("/home/u/report 1.pdf"), everyPrintable,
        QStringLiteral("/a/%41%/b#c?d"), QStringLiteral("/a/../b/./c/"), QStringLiteral("/"),
        QStringLiteral("/home/u/ü €.png"), QStringLiteral("/tab\there\x7f"), QStringLiteral("//host/share/x"),
        QStringLiteral("relative/x y"), QString(), QStringLiteral("/[::1]:80/@x;y=z,&$!'()*+")};
    for (const QString &path : paths)
        EXPECT_EQ(M::fileUrl(path), QUrl::fromLocalFile(path).toEncoded()) << qPrintable(path);
}

// A file list written as paths reads, and goes out, as the same list written as a property
// list; a later write of the type replaces it.
TEST(MimeWriting, FilePathsWriteAsTheirPropertyList)
{
    const QStringList paths = {QStringLiteral("/home/u/a b.txt"), QStringLiteral("/home/u/ü.png")};
    HBMimePasteboard asPlist;
    // Both pasteboards hold the same text first, so the comparison also covers the order of types
    // when other data sits beside the file list.
    asPlist.setData("text", T::NSStringPboardType);
    asPlist.setPropertyList(paths, T::NSFilenamesPboardType);
    HBMimePasteboard asPaths;
    asPaths.setData("text", T::NSStringPboardType);
    asPaths.setFilePaths(paths);

    EXPECT_EQ(asPaths.types(), asPlist.types());
    EXPECT_EQ(asPaths.dataForType(T::NSFilenamesPboardType), stringsPlist(paths));
    // Both the drag form and the clipboard form must match, with the same formats in the same
    // order and the same bytes in each.
    for (const bool forClipboard : {false, true}) {
        const auto expected = asPlist.mimeData(forClipboard);
        const auto actual = asPaths.mimeData(forClipboard);
        EXPECT_EQ(actual->formats(), expected->formats());
        for (const QString &format : expected->formats())
            EXPECT_EQ(actual->data(format), expected->data(format)) << qPrintable(format);
    }

    const QStringList other = {QStringLiteral("/tmp/other")};
    // A later property-list write replaces the paths, and the outgoing uri-list follows that new
    // list.
    asPaths.setPropertyList(other, T::NSFilenamesPboardType);
    EXPECT_EQ(asPaths.dataForType(T::NSFilenamesPboardType), stringsPlist(other));
    EXPECT_EQ(asPaths.mimeData()->data(QStringLiteral("text/uri-list")), QByteArray("file:///tmp/other\r\n"));
    asPaths.setFilePaths(paths);
    // clearContents drops the file list however it was written, leaving no types and null data.
    asPaths.clearContents();
    EXPECT_TRUE(asPaths.types().isEmpty());
    EXPECT_TRUE(asPaths.dataForType(T::NSFilenamesPboardType).isNull());
}

TEST(MimeWriting, LinksGoOutTheWayBrowsersWriteThem)
{
    HBMimePasteboard pasteboard;
    pasteboard.clearContents();
    // The titled list is written as a list of URLs followed by a list of titles, here with one
    // entry each.
    pasteboard.setPropertyList(QVariantList{QStringList{kLinkUrl}, QStringList{QStringLiteral("The Docs")}},
        T::WebURLsWithTitlesPboardType);
    pasteboard.setPropertyList(QStringList{kLinkUrl}, T::NSURLPboardType);
    const auto mime = pasteboard.mimeData();
    // Out go _NETSCAPE_URL as UTF-8 "url\ntitle", text/x-moz-url as the same text in UTF-16LE
    // without a byte order mark, and text/uri-list as the URL plus CRLF.
    EXPECT_EQ(mime->data(QStringLiteral("_NETSCAPE_URL")), (kLinkUrl + u"\nThe Docs").toUtf8());
    EXPECT_EQ(mime->data(QStringLiteral("text/x-moz-url")), utf16le(kLinkUrl + u"\nThe Docs", false));
    EXPECT_EQ(mime->data(QStringLiteral("text/uri-list")), kLinkUrl.toUtf8() + "\r\n");

    // Reading the written data back as a drop gives the same titled list.
    HBMimePasteboard dropped(mime.get());
    EXPECT_EQ(dropped.dataForType(T::WebURLsWithTitlesPboardType),
        listsPlist(QVariantList{QStringList{kLinkUrl}, QStringList{QStringLiteral("The Docs")}}));
}

TEST(MimeWriting, KelvoraTypesWinOverStaleMimeCopies)
{
    HBMimePasteboard pasteboard;
    // The raw text/plain written first is stale once the string type is written, and the export
    // takes the Kelvora value.
    pasteboard.setData("old text", QStringLiteral("text/plain"));
    pasteboard.setData("new text", T::NSStringPboardType);
    pasteboard.setData("<i>x</i>", T::NSHTMLPboardType);
    pasteboard.setData(picture("PNG"), T::NSTIFFPboardType);
    pasteboard.setData("rows", T::DragIdentifier);
    // A transfer type written as data is never exported.
    pasteboard.setData("nothing", QStringLiteral("TARGETS"));
    const auto mime = pasteboard.mimeData();
    EXPECT_EQ(mime->data(QStringLiteral("text/plain")), QByteArray("new text"));
    EXPECT_EQ(mime->data(QStringLiteral("text/plain;charset=utf-8")), QByteArray("new text"));
    EXPECT_EQ(mime->data(QStringLiteral("text/html")), QByteArray("<i>x</i>"));
    // The TIFF type's bytes go out unchanged as image/png. Here they are PNG bytes to begin with.
    EXPECT_EQ(mime->data(QStringLiteral("image/png")), picture("PNG"));
    EXPECT_EQ(mime->data(QStringLiteral("application/x-kelvora-rows")), QByteArray("rows"));
    EXPECT_FALSE(mime->hasFormat(QStringLiteral("TARGETS")));
}

TEST(ClipboardPasteboard, FollowsTheClipboardAndPublishesWrites)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The general pasteboard is one shared object, found by the name "general", and an unknown
    // name gives null.
    HBMimePasteboard *general = HBMimePasteboard::generalPasteboard();
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(HBMimePasteboard::pasteboardWithName(QStringLiteral("general")), general);
    EXPECT_EQ(HBMimePasteboard::pasteboardWithName(QStringLiteral("itunes")), nullptr);

    // changeCount rises when another writer sets the system clipboard, and reads then reflect the
    // new contents.
    const qint64 before = general->changeCount();
    clipboard->setText(QStringLiteral("from another program"));
    EXPECT_GT(general->changeCount(), before);
    EXPECT_EQ(general->dataForType(T::NSStringPboardType), QByteArray("from another program"));

    general->clearContents();
    // Writing to the general pasteboard publishes to the system clipboard in the clipboard form,
    // including GNOME's copied-files list.
    general->setPropertyList(QStringList{QStringLiteral("/tmp/f")}, T::NSFilenamesPboardType);
    EXPECT_EQ(general->types(), QStringList{T::NSFilenamesPboardType});
    ASSERT_NE(clipboard->mimeData(), nullptr);
    EXPECT_TRUE(clipboard->mimeData()->hasFormat(QStringLiteral("x-special/gnome-copied-files")));
    EXPECT_EQ(clipboard->mimeData()->urls().value(0).toLocalFile(), QStringLiteral("/tmp/f"));

    const qint64 afterWrite = general->changeCount();
    // A later outside write replaces what was published, so the file list is no longer offered.
    clipboard->setText(QStringLiteral("again"));
    EXPECT_GT(general->changeCount(), afterWrite);
    EXPECT_EQ(general->dataForType(T::NSStringPboardType), QByteArray("again"));
    EXPECT_FALSE(general->types().contains(T::NSFilenamesPboardType));
}

TEST(DraggingInfo, SourceIsKnownOnlyForOwnDrags)
{
    QMimeData mime;
    mime.setText(QStringLiteral("x"));
    // A QDropEvent built without a drag from this process has no source, so draggingSource is
    // null. The pasteboard still wraps the event's mime data.
    QDropEvent outside(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    HBDraggingInfo info(outside);
    EXPECT_EQ(info.draggingSource(), nullptr);
    ASSERT_NE(info.draggingPasteboard(), nullptr);
    EXPECT_EQ(info.draggingPasteboard()->dataForType(T::NSStringPboardType), QByteArray("x"));
}

} // namespace
