# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package (scripts/package.sh): what `cmake --install` installs, under /usr,
# with the shared-library dependencies that dpkg-shlibdeps finds in the binary and the
# modules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvora)
set(CPACK_PACKAGE_VENDOR Norvale)
set(CPACK_PACKAGE_CONTACT "Kelvora developers <kelvora@norvale.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Shelf at the screen edge that keeps what you drag onto it")
# Lines of at most 79 characters: package tools show them as they are.
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvora keeps a narrow shelf at the left or right edge of the screen.\nFiles, pictures, text and web links dragged onto it stay there, across\nrestarts, until they are dragged out into another program.")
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
# Packages own their folders as root with mode 0755, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The package's documents, as Debian has them: the licence in the machine-readable
# copyright format, and the changelog (a native package's, so "changelog.gz"), compressed.
# The changelog's newest entry must name the version being built.
file(STRINGS ${PROJECT_SOURCE_DIR}/resources/debian/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^kelvora \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "resources/debian/changelog starts with \"${changelog_head}\", "
                      "not an entry for version ${PROJECT_VERSION}")
endif()
include(GNUInstallDirs)
set(changelog_gz ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND sh -c "mkdir -p \"$(dirname \"$2\")\" && gzip -9nc \"$1\" > \"$2\"" gzip
          ${PROJECT_SOURCE_DIR}/resources/debian/changelog ${changelog_gz}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/debian/changelog
  VERBATIM)
add_custom_target(kelvora_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelvora)
include(CPack)
