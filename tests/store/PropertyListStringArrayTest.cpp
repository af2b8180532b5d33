// SPDX-License-Identifier: GPL-3.0-or-later
#include "PropertyListStringArray.h"
#include "FormatReaders.h"
#include "PropertyList.h"

#include <gtest/gtest.h>

namespace {

const FormatReaders &moduleReaders()
{
    const FormatReaders *readers = FormatReaders::module();
    EXPECT_NE(readers, nullptr);
    return *readers;
}

QStringList moduleStrings(const QByteArray &xml)
{
    QStringList strings;
    for (const QVariant &entry : moduleReaders().propertyListFromData(xml).toList())
        strings.append(entry.toString());
    return strings;
}

// The written form is libplist's, byte for byte, and reads back as libplist reads it:
// lists stored by earlier versions, and lists written now and read by the module, agree.
TEST(PropertyListStringArray, WritesAndReadsExactlyWhatLibplistDoes)
{
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("/home/user/Documents/report 1.pdf")},
        {QStringLiteral("/a"), QStringLiteral("/b c"), QString()},
        {QStringLiteral("a&b<c>d\"e'f"), QStringLiteral("]]>"), QStringLiteral("&amp; as text")},
        {QStringLiteral("tab\there"), QStringLiteral("cr\rlf\n"), QStringLiteral("  spaced  ")},
        {QStringLiteral("caf\u00e9 \u20ac \U0001F600"), QStringLiteral("\u001c control")},
        {QStringLiteral("file:///tmp/a%20b?x=1&y=2")},
    };
    for (const QStringList &strings : cases) {
        SCOPED_TRACE(strings.join(u'|').toStdString());
        const std::optional<QByteArray> written = PropertyListStringArray::write(strings);
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(*written, moduleReaders().propertyListToXml(QVariant(strings)));
        const std::optional<QStringList> read = PropertyListStringArray::read(*written);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, strings);
        EXPECT_EQ(*read, moduleStrings(*written));
    }
}

// Any other shape goes to the module, which still reads it.
TEST(PropertyListStringArray, LeavesEveryOtherShapeToTheModule)
{
    const QByteArray head = *PropertyListStringArray::write({});
    const QByteArray prolog = head.left(head.indexOf("<array/>"));
    static constexpr char withNul[] = "<array>\n\t<string>a\0b</string>\n</array>\n</plist>\n";
    const struct
    {
        const char *what;
        QByteArray data;
        QStringList moduleReads;
    } cases[] = {
        {"a numeric character reference",
            prolog + "<array>\n\t<string>a&#38;b</string>\n</array>\n</plist>\n", {QStringLiteral("a&b")}},
        {"other indentation", prolog + "<array>\n  <string>a</string>\n</array>\n</plist>\n",
            {QStringLiteral("a")}},
        {"a value that is not a string",
            prolog + "<array>\n\t<string>a</string>\n\t<integer>1</integer>\n</array>\n</plist>\n",
            {QStringLiteral("a")}},
        {"CDATA", prolog + "<array>\n\t<string><![CDATA[a<b]]></string>\n</array>\n</plist>\n",
            {QStringLiteral("a<b")}},
        {"an empty array written out", prolog + "<array>\n</array>\n</plist>\n", {}},
        {"no closing tags", prolog + "<array>\n\t<string>a</string>\n", {}},
        {"text after the end", head + "x", {}},
        {"a NUL in the text", prolog + QByteArray(withNul, sizeof(withNul) - 1), {}},
        {"bytes that are not UTF-8", prolog + "<array>\n\t<string>a\xff</string>\n</array>\n</plist>\n", {}},
        {"a stray '>'", prolog + "<array>\n\t<string>a>b</string>\n</array>\n</plist>\n", {}},
        {"not a property list", "/home/user/file", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(PropertyListStringArray::read(c.data).has_value());
        if (!c.moduleReads.isEmpty()) {
            EXPECT_EQ(PropertyList::stringArray(c.data), c.moduleReads);
        }
    }
    EXPECT_FALSE(PropertyListStringArray::write({QStringLiteral("a"), QStringView(u"b\0c", 3).toString()})
                     .has_value());
}

// libplist's reader moves the rest of a text once per entity, so the module's guard refuses
// a long text full of them; in the written form such a list now reads back whole.
TEST(PropertyListStringArray, ReadsBackLongTextsFullOfEscapedCharacters)
{
    const QStringList strings = {QString(200000, u'<')};
    const QByteArray xml = PropertyList::xmlStringArray(strings);
    EXPECT_EQ(PropertyList::stringArray(xml), strings);
}

} // namespace
