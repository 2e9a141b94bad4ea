# The Windows download: `cpack` (or the `package` target) in a Windows build folder makes
# mirukaru-VERSION-windows-x64.zip, one folder holding
#
#   mirukaru.exe                  the program; its settings file mirukaru.ini goes beside it
#   tools/mirukaru-probe.exe      the calculator without a window, for the command line
#   README.txt                    how to start it, in Japanese and in English
#   mirukaru-wine-fonts.reg       for Wine users: the Japanese fonts of Windows named by the
#                                 IPA fonts (wine regedit mirukaru-wine-fonts.reg); the
#                                 Wine tests' prefixes are set up with the same file
#
# The programs are stripped; they import only DLLs of Windows itself. Included by the root
# CMakeLists.txt on Windows.

set(component mirukaru)
if(TARGET mirukaru)
  install(TARGETS mirukaru RUNTIME DESTINATION . COMPONENT ${component})
endif()
install(TARGETS mirukaru-probe RUNTIME DESTINATION tools COMPONENT ${component})
# The read-me in Japanese and English, as Windows' Notepad reads it best: UTF-8 with a byte
# order mark (the source file starts with one), CR LF line ends.
set(VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_CURRENT_LIST_DIR}/README-windows.txt ${CMAKE_BINARY_DIR}/packaging/README.txt
  @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION . COMPONENT ${component})
# Kept as it is: UTF-16LE with a byte order mark and CR LF line ends, as regedit writes it.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mirukaru-wine-fonts.reg DESTINATION . COMPONENT ${component})

set(CPACK_GENERATOR ZIP)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};${component};/")
set(CPACK_PACKAGE_NAME mirukaru)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME mirukaru-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small desktop calculator with a Japanese user interface")
include(CPack)
