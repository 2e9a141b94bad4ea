# Runs at install time: writes the desktop entry with Exec naming the installed program by its
# full path under the prefix the install goes to (so the menu entry starts it whether or not
# PREFIX/bin is on the PATH), then installs it as PREFIX/share/applications/mirukaru.desktop.
# Expects MIRUKARU_DESKTOP_TEMPLATE and MIRUKARU_DESKTOP_WORK (a folder of the build tree).

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(program "${prefix}/bin/mirukaru")
if(program MATCHES "[\n\r\t]")
  message(FATAL_ERROR "the install prefix holds a line break or tab: ${prefix}")
endif()

# The Exec rules of the desktop entry format: an argument with a reserved character goes in
# double quotes, inside which " ` $ \ take a backslash; "%" is written "%%"; then the value as
# a whole doubles each backslash.
set(exec "${program}")
string(REPLACE "%" "%%" exec "${exec}")
if(exec MATCHES "[] \"'\\\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")

set(MIRUKARU_DESKTOP_EXEC "${exec}")
# One work file per prefix: installs into different prefixes may run at the same time.
string(MD5 key "${prefix}")
set(work "${MIRUKARU_DESKTOP_WORK}/mirukaru-${key}.desktop")
configure_file("${MIRUKARU_DESKTOP_TEMPLATE}" "${work}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
     FILES "${work}" RENAME mirukaru.desktop)
