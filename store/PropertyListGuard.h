// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

/// Checks that run before property-list bytes reach libplist. Its readers (2.2) recurse once
/// per nesting level without a limit, so deep nesting overflows the stack, and its binary
/// reader copies an object once for every reference to it, so a few hundred bytes of shared
/// references expand into gigabytes; it aborts the process (an assertion) on a string or key
/// that holds a NUL character; and its XML reader moves the rest of a text node once for
/// every entity it replaces, so a long text full of "&lt;" takes seconds. Such data is
/// refused unread.
namespace PropertyListGuard {

/// Deepest nesting of containers (and, in XML, of elements) accepted.
inline constexpr int kMaxDepth = 512;
/// Most nodes a binary property list may expand into once shared references are copied.
inline constexpr quint64 kMaxNodes = quint64(1) << 20;
/// Most objects a binary property list may declare.
inline constexpr quint64 kMaxObjects = quint64(1) << 22;
/// Most bytes the XML reader may move while replacing entities, summed over the text nodes
/// as entities × node length (a few tens of milliseconds of work).
inline constexpr quint64 kMaxEntityWork = quint64(1) << 26;

/// Whether libplist may be given `data`: a binary list ("bplist00") whose structure is sound
/// and within the limits, with no NUL in its strings, or text without NUL bytes whose
/// element nesting stays within kMaxDepth and whose entities stay within kMaxEntityWork.
bool withinLimits(QByteArrayView data);

} // namespace PropertyListGuard
