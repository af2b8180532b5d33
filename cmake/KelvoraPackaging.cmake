# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package (scripts/package.sh): what `cmake --install` installs, under /usr,
# with the shared-library dependencies that dpkg-shlibdeps finds in the binary and the
# modules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvora)
set(CPACK_PACKAGE_VENDOR Norvale)
set(CPACK_PACKAGE_CONTACT "Kelvora developers <kelvora@norvale.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Shelf at the screen edge that keeps what you drag onto it")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvora keeps a narrow shelf at the left or right edge of the screen. Files, pictures,\ntext and web links dragged onto it stay there, across restarts, until they are\ndragged out into another program.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SVG icon engine and image plugin, which draw the tray icon and the artwork, are
# plugins that shlibdeps cannot see (Debian ships them in libqt6svg6; the X11 platform
# plugin comes with libqt6gui6).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.norvale.com/kelvora")
set(CPACK_STRIP_FILES ON)
include(CPack)
