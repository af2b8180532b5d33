// SPDX-License-Identifier: GPL-3.0-or-later
// A GTK 3 program that plays the other application in drag tests, offering exactly what
// the Qt source offers (DragSourceContent). GTK answers every data request through
// "drag-data-get", as real GTK programs (file managers, editors) do.
// It prints "window ID" once its window is mapped and "finished" after a drag.
//
// With --xds NAME MODE it also promises a file by X Direct Save, as archive managers and
// browsers do: at the start of the drag it writes NAME into the XdndDirectSave0 property
// of its drag window; when the drop target asks for the XdndDirectSave0 target, it reads
// back the file:// URI the target wrote there, prints "xds URI", and by MODE:
//   S      writes the file, answers "S"
//   F      writes nothing, answers "F", and offers the file's bytes (the text
//          "fetched by the drop target", unless the offer has its own) as
//          application/octet-stream
//   S=NAME writes the file as NAME (a path relative to the folder it was told, subfolders
//          made as needed) instead of the name it suggested, answers "S": an archive
//          manager suggests a placeholder and writes the member under its own name
//   F@PATH  as F, but first puts a symbolic link to PATH where it was told to write, as a
//          hostile source would, so that the target's own write would land on PATH
//   E      writes the file, yet answers "E" (some sources do)
//   X      writes nothing, answers "E"
//   LMS    answers "S" at once and writes the file MS milliseconds later
// The file's bytes are the PNG picture.
#include "DragSourceContent.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

std::vector<DragSourceContent::Entry> g_offered;
std::string g_xdsName;
std::string g_xdsMode;
std::string g_png;
// Target infos of the Direct Save targets, after those of g_offered.
constexpr guint kXdsInfo = 1000;
constexpr guint kOctetInfo = 1001;

std::string pngBytes()
{
    GdkPixbuf *pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 48, 32);
    gdk_pixbuf_fill(pixbuf, 0x1e8cc8ff);
    gchar *buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
    std::string bytes(buffer, size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return bytes;
}

GdkAtom xdsAtom()
{
    return gdk_atom_intern_static_string("XdndDirectSave0");
}

GdkAtom textPlainAtom()
{
    return gdk_atom_intern_static_string("text/plain");
}

void onDragBegin(GtkWidget *, GdkDragContext *context, gpointer)
{
    if (g_xdsName.empty())
        return;
    gdk_property_change(gdk_drag_context_get_source_window(context), xdsAtom(), textPlainAtom(), 8,
        GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar *>(g_xdsName.data()), gint(g_xdsName.size()));
}

gboolean writeLater(gpointer path)
{
    g_file_set_contents(static_cast<const gchar *>(path), g_png.data(), gssize(g_png.size()), nullptr);
    std::printf("written\n");
    std::fflush(stdout);
    g_free(path);
    return G_SOURCE_REMOVE;
}

/// The Direct Save step: where the target wants the file, and the answer.
std::string directSave(GdkDragContext *context)
{
    GdkAtom type = GDK_NONE;
    gint format = 0;
    gint length = 0;
    guchar *data = nullptr;
    if (!gdk_property_get(gdk_drag_context_get_source_window(context), xdsAtom(), textPlainAtom(), 0, 4096,
            FALSE, &type, &format, &length, &data))
        return "E";
    const std::string uri(reinterpret_cast<const char *>(data), std::size_t(length));
    g_free(data);
    std::printf("xds %s\n", uri.c_str());
    std::fflush(stdout);
    gchar *path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (!path)
        return "E";
    std::string answer = "S";
    if (g_xdsMode == "S" || g_xdsMode == "E") {
        // Written in place: a temporary name beside a 255-byte name would be too long.
        FILE *file = std::fopen(path, "wb");
        const bool written = file && std::fwrite(g_png.data(), 1, g_png.size(), file) == g_png.size();
        if (file)
            std::fclose(file);
        answer = written ? g_xdsMode : "E";
    } else if (g_xdsMode.rfind("S=", 0) == 0) {
        gchar *folder = g_path_get_dirname(path);
        gchar *other = g_build_filename(folder, g_xdsMode.c_str() + 2, nullptr);
        gchar *parent = g_path_get_dirname(other);
        g_mkdir_with_parents(parent, 0700);
        answer = g_file_set_contents(other, g_png.data(), gssize(g_png.size()), nullptr) ? "S" : "E";
        g_free(parent);
        g_free(other);
        g_free(folder);
    } else if (g_xdsMode == "F") {
        answer = "F";
    } else if (g_xdsMode.rfind("F@", 0) == 0) {
        if (symlink(g_xdsMode.c_str() + 2, path) != 0)
            std::perror("symlink");
        answer = "F";
    } else if (g_xdsMode == "X") {
        answer = "E";
    } else if (g_xdsMode.size() > 1 && g_xdsMode[0] == 'L') {
        g_timeout_add(guint(std::atoi(g_xdsMode.c_str() + 1)), writeLater, g_strdup(path));
    }
    g_free(path);
    return answer;
}

void onDragDataGet(
    GtkWidget *, GdkDragContext *context, GtkSelectionData *selection, guint info, guint, gpointer)
{
    if (info == kXdsInfo || info == kOctetInfo) {
        const std::string bytes
            = info == kXdsInfo ? directSave(context) : std::string("fetched by the drop target");
        gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
            reinterpret_cast<const guchar *>(bytes.data()), gint(bytes.size()));
        return;
    }
    if (info >= g_offered.size())
        return;
    const std::string &bytes = g_offered[info].second;
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
        reinterpret_cast<const guchar *>(bytes.data()), gint(bytes.size()));
}

void onDragEnd(GtkWidget *, GdkDragContext *, gpointer)
{
    std::printf("finished\n");
    std::fflush(stdout);
}

gboolean onMapped(GtkWidget *widget, GdkEvent *, gpointer)
{
    std::printf("window %lu\n", static_cast<unsigned long>(GDK_WINDOW_XID(gtk_widget_get_window(widget))));
    std::fflush(stdout);
    return FALSE;
}

} // namespace

int main(int argc, char **argv)
{
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    g_png = pngBytes();
    // The Direct Save option is this program's own; the rest is the shared content.
    std::vector<char *> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--xds") == 0 && i + 2 < argc) {
            g_xdsName = argv[i + 1];
            g_xdsMode = argv[i + 2];
            i += 2;
            continue;
        }
        arguments.push_back(argv[i]);
    }
    const bool promiseOnly = !g_xdsName.empty() && arguments.size() == 1;
    const DragSourceContent::Options options = promiseOnly
        ? DragSourceContent::Options()
        : DragSourceContent::parse(int(arguments.size()), arguments.data(), g_png);
    if (!options.error.empty()) {
        std::fprintf(stderr, "%s\n", options.error.c_str());
        return 2;
    }
    g_offered = options.offered;

    std::vector<GtkTargetEntry> targets;
    for (std::size_t i = 0; i < g_offered.size(); ++i)
        targets.push_back({const_cast<gchar *>(g_offered[i].first.c_str()), 0, guint(i)});
    if (!g_xdsName.empty()) {
        targets.push_back({const_cast<gchar *>("XdndDirectSave0"), 0, kXdsInfo});
        bool octet = false;
        for (const auto &entry : g_offered)
            octet = octet || entry.first == "application/octet-stream";
        if (g_xdsMode[0] == 'F' && !octet)
            targets.push_back({const_cast<gchar *>("application/octet-stream"), 0, kOctetInfo});
    }

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(reinterpret_cast<GtkWindow *>(window), options.title.c_str());
    gtk_window_set_default_size(reinterpret_cast<GtkWindow *>(window), 220, 160);
    gtk_window_move(reinterpret_cast<GtkWindow *>(window), 40, 40);
    GtkWidget *box = gtk_event_box_new();
    gtk_container_add(reinterpret_cast<GtkContainer *>(window), box);
    gtk_container_add(reinterpret_cast<GtkContainer *>(box), gtk_label_new("drag me"));
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, targets.data(), gint(targets.size()),
        GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(box, "drag-begin", reinterpret_cast<GCallback>(onDragBegin), nullptr);
    g_signal_connect(box, "drag-data-get", reinterpret_cast<GCallback>(onDragDataGet), nullptr);
    g_signal_connect(box, "drag-end", reinterpret_cast<GCallback>(onDragEnd), nullptr);
    g_signal_connect(window, "map-event", reinterpret_cast<GCallback>(onMapped), nullptr);
    g_signal_connect(window, "destroy", reinterpret_cast<GCallback>(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
