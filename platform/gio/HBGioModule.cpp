// SPDX-License-Identifier: GPL-3.0-or-later
// The GIO module: the applications for a MIME type and their launch, by GAppInfo, which
// implements the freedesktop MIME-apps rules (mimeapps.list, desktop files' MimeType keys
// and the type hierarchy). Loaded by HBAppLauncher on first use.
#include "HBAppLauncher.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>

namespace {

// Lets a unique_ptr drop the one GObject reference that a GIO call handed over.
template <class T> struct GObjectDeleter
{
    void operator()(T *object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// Frees memory that GLib allocated, such as the string g_icon_to_string returns.
struct GFreeDeleter
{
    void operator()(void *memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

// Turns a null C string into a null QString, so an application without an id, name or icon gets an
// empty field instead of a crash.
QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

// Exported with C linkage so that the loader can look it up by this plain name. It appends to
// `applications` without clearing it, and always returns true, even when no application handles
// the type.
extern "C" Q_DECL_EXPORT bool kelvora_gio_applications_for_type(
    const QString &mimeType, QList<HBApplicationEntry> *applications)
{
    const QByteArray type = mimeType.toUtf8();
    // On Unix a GIO content type is the MIME type itself.
    GObjectPtr<GAppInfo> fallback(g_app_info_get_default_for_type(type.constData(), FALSE));
    // The list holds one reference to each GAppInfo; they are all dropped by g_list_free_full
    // below, including those skipped by `continue`.
    GList *all = g_app_info_get_all_for_type(type.constData());
    for (GList *node = all; node; node = node->next) {
        auto *info = static_cast<GAppInfo *>(node->data);
        // Only desktop files can be started again from their path.
        if (!g_type_check_instance_is_a(
                reinterpret_cast<GTypeInstance *>(info), g_desktop_app_info_get_type()))
            continue;
        HBApplicationEntry entry;
        entry.id = fromUtf8(g_app_info_get_id(info));
        entry.name = fromUtf8(g_app_info_get_name(info));
        // The desktop file's path is what kelvora_gio_launch needs to start the application again;
        // an entry with an empty path is dropped below.
        entry.path = fromUtf8(g_desktop_app_info_get_filename(reinterpret_cast<GDesktopAppInfo *>(info)));
        if (GIcon *icon = g_app_info_get_icon(info)) {
            // The icon is kept in GIcon's string form, which g_icon_new_for_string can turn back
            // into an icon.
            const GCharPtr text(g_icon_to_string(icon));
            entry.icon = fromUtf8(text.get());
        }
        // With no default application for the type, every entry has isDefault false.
        entry.isDefault = fallback && g_app_info_equal(info, fallback.get());
        if (!entry.path.isEmpty())
            applications->append(entry);
    }
    g_list_free_full(all, g_object_unref);
    return true;
}

extern "C" Q_DECL_EXPORT bool kelvora_gio_launch(
    const QString &applicationPath, const QStringList &uris, QString *error)
{
    const QByteArray path = applicationPath.toUtf8();
    GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(path.constData()));
    if (!info) {
        if (error)
            *error = QStringLiteral("“%1” is not an application that can be started.").arg(applicationPath);
        return false;
    }
    // The UTF-8 bytes are kept in `encoded` until after the launch because the GList only points
    // into them; that is also why it is freed with g_list_free rather than g_list_free_full.
    QList<QByteArray> encoded;
    GList *list = nullptr;
    for (const QString &uri : uris)
        encoded.append(uri.toUtf8());
    // Walking backwards while prepending leaves the list in the caller's order: for [a, b], b is
    // prepended, then a, giving (a, b).
    for (auto it = encoded.crbegin(); it != encoded.crend(); ++it)
        list = g_list_prepend(list, const_cast<char *>(it->constData()));
    GError *failure = nullptr;
    const gboolean launched
        = g_app_info_launch_uris(reinterpret_cast<GAppInfo *>(info.get()), list, nullptr, &failure);
    g_list_free(list);
    if (!launched) {
        // GIO's own message is used when it gives one; the GError is then freed, as the caller of
        // g_app_info_launch_uris owns it.
        if (error)
            *error = failure ? QString::fromUtf8(failure->message)
                             : QStringLiteral("The application did not start.");
        if (failure)
            g_error_free(failure);
        return false;
    }
    return true;
}
