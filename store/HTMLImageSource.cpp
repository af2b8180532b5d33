// SPDX-License-Identifier: GPL-3.0-or-later
#include "HTMLImageSource.h"

#include "FormatReaders.h"

namespace HTMLImageSource {

Result firstElementAttribute(const QByteArray &html, const QByteArray &tag, const QByteArray &attribute)
{
    // Empty HTML returns an empty Result without looking up the readers module.
    if (html.isEmpty())
        return {};
    const FormatReaders *readers = FormatReaders::module();
    // Without a FormatReaders module, the result is the same default Result as no match.
    return readers ? readers->firstElementAttribute(html, tag, attribute) : Result{};
}

Result firstImageSource(const QByteArray &html)
{
    return firstElementAttribute(html, QByteArrayLiteral("img"), QByteArrayLiteral("src"));
}

} // namespace HTMLImageSource
