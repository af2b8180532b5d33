// SPDX-License-Identifier: GPL-3.0-or-later
#include "PropertyListStringArray.h"

#include <QUtf8StringView>

namespace PropertyListStringArray {

namespace {

// Every document read or written starts with exactly these bytes. read compares them byte for
// byte, so any other declaration, doctype or spacing makes it answer nothing and leaves the data
// to the module.
constexpr QByteArrayView kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                 "<plist version=\"1.0\">\n";
// An empty list has this one self-closing form. read accepts an empty list only this way and
// refuses an open and close pair with nothing between.
constexpr QByteArrayView kEmptyArray = "<array/>\n</plist>\n";
constexpr QByteArrayView kArrayOpen = "<array>\n";
constexpr QByteArrayView kArrayClose = "</array>\n</plist>\n";
constexpr QByteArrayView kStringOpen = "\t<string>";
constexpr QByteArrayView kStringClose = "</string>\n";

// The only characters the writer escapes, and how.
struct Entity
{
    char character;
    QByteArrayView escaped;
};
// Each escaped form starts with '&' and none is a prefix of another, so at most one entry matches
// at any position of the text.
constexpr Entity kEntities[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}};

// A string's text between its tags, its entities replaced; nothing when it holds what the
// writer never puts there (markup, another entity, a NUL) or is not UTF-8.
std::optional<QString> unescaped(QByteArrayView text)
{
    // Replacing entities only shortens the text, so the input's size is enough room.
    QByteArray raw;
    raw.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // write escapes '<' and '>' and never writes a NUL, so finding one here means the text is
        // not in the written form.
        if (c == '\0' || c == '<' || c == '>')
            return std::nullopt;
        if (c != '&') {
            raw.append(c);
            ++i;
            continue;
        }
        const QByteArrayView rest = text.sliced(i);
        const Entity *match = nullptr;
        for (const Entity &entity : kEntities) {
            if (rest.startsWith(entity.escaped))
                match = &entity;
        }
        // Any other entity, such as a numeric character reference or a quote entity, refuses the
        // whole document.
        if (!match)
            return std::nullopt;
        raw.append(match->character);
        i += match->escaped.size();
    }
    // UTF-8 is checked after the entities are replaced. The entities are plain ASCII, so this
    // gives the same answer as checking the text before replacement.
    if (!QUtf8StringView(raw).isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(raw);
}

void appendEscaped(QByteArray &xml, const QByteArray &utf8)
{
    // The check runs byte by byte. UTF-8 lead and continuation bytes are all 0x80 or above, so
    // they never equal the three ASCII characters and are copied unchanged.
    for (const char c : utf8) {
        const Entity *match = nullptr;
        for (const Entity &entity : kEntities) {
            if (entity.character == c)
                match = &entity;
        }
        if (match)
            xml.append(match->escaped);
        else
            xml.append(c);
    }
}

} // namespace

std::optional<QStringList> read(QByteArrayView data)
{
    if (!data.startsWith(kHead))
        return std::nullopt;
    QByteArrayView rest = data.sliced(kHead.size());
    if (rest == kEmptyArray)
        return QStringList();
    if (!rest.startsWith(kArrayOpen))
        return std::nullopt;
    rest = rest.sliced(kArrayOpen.size());
    QStringList strings;
    while (rest.startsWith(kStringOpen)) {
        rest = rest.sliced(kStringOpen.size());
        // The text holds no markup, so its first '<' opens the closing tag.
        const qsizetype end = rest.indexOf('<');
        // The '<' found must begin the closing tag and its newline. A nested tag, or no '<' at
        // all, means another layout.
        if (end < 0 || !rest.sliced(end).startsWith(kStringClose))
            return std::nullopt;
        std::optional<QString> text = unescaped(rest.first(end));
        if (!text)
            return std::nullopt;
        strings.append(std::move(*text));
        // Steps past the text and the closing tag. For example, with "a&amp;b</string>\n..." end
        // is 7, and the slice skips 7 + 10 bytes to the next string or to the array's close.
        rest = rest.sliced(end + kStringClose.size());
    }
    // An empty array is written as <array/>.
    if (strings.isEmpty() || rest != kArrayClose)
        return std::nullopt;
    return strings;
}

std::optional<QByteArray> write(const QStringList &strings)
{
    QByteArray xml(kHead.data(), kHead.size());
    if (strings.isEmpty()) {
        xml.append(kEmptyArray);
        return xml;
    }
    xml.append(kArrayOpen);
    for (const QString &string : strings) {
        // One string with U+0000 abandons the whole document. The caller then has the module write
        // every string.
        if (string.contains(QChar(u'\0')))
            return std::nullopt;
        xml.append(kStringOpen);
        // Escaping works on the UTF-8 bytes, which is exactly what read later unescapes and checks
        // for valid UTF-8.
        appendEscaped(xml, string.toUtf8());
        xml.append(kStringClose);
    }
    xml.append(kArrayClose);
    return xml;
}

} // namespace PropertyListStringArray
