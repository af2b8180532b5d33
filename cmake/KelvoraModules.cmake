# SPDX-License-Identifier: GPL-3.0-or-later
# kelvora_module_links_libc(TARGET): a module (a shared library loaded with dlopen) names
# libc among the libraries it needs, as Debian expects of every shared object it ships. The
# compiler links with --as-needed, which leaves libc out of a module that calls none of its
# functions itself (only Qt's); the module would still load, since the program has libc, but
# package checks take it for a broken library.
function(kelvora_module_links_libc target)
  # One linker argument: given to g++ apart, -lc is dropped by the driver, which adds libc
  # itself at the end of the line, where --as-needed applies.
  target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed,-lc,--pop-state")
endfunction()
