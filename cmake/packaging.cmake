# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules (programs, manual pages, examples) and the Debian package.
# `cmake --install BUILD --prefix DIR` installs under DIR; `cpack -G DEB` in the
# build directory (or `make deb`) packages the same files under /usr.
include(GNUInstallDirs)

install(TARGETS kvt hlb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages, gzip-compressed as Debian installs them (man reads both forms).
# The Japanese kvt.1 goes to the locale directory "ja", which man picks for a
# Japanese locale (LANG=ja_JP.UTF-8).
set(KVT_MAN_PAGES
    "man/kvt.1|${CMAKE_INSTALL_MANDIR}/man1"
    "man/hlb.1|${CMAKE_INSTALL_MANDIR}/man1"
    "man/ja/kvt.1|${CMAKE_INSTALL_MANDIR}/ja/man1")
find_program(KVT_GZIP gzip)
set(KVT_MAN_OUTPUTS)
foreach(entry IN LISTS KVT_MAN_PAGES)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 page)
  list(GET entry 1 destination)
  set(source ${PROJECT_SOURCE_DIR}/${page})
  if(NOT EXISTS ${source})
    message(WARNING "Manual page ${page} is missing; it is not installed")
    continue()
  endif()
  if(KVT_GZIP)
    set(output ${PROJECT_BINARY_DIR}/${page}.gz)
    get_filename_component(output_dir ${output} DIRECTORY)
    # -n leaves the name and time stamp out, so the package is reproducible.
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
      COMMAND ${KVT_GZIP} -9 -n -c ${source} > ${output}
      DEPENDS ${source}
      COMMENT "Compressing ${page}"
      VERBATIM)
    list(APPEND KVT_MAN_OUTPUTS ${output})
    install(FILES ${output} DESTINATION ${destination})
  else()
    install(FILES ${source} DESTINATION ${destination})
  endif()
endforeach()
if(KVT_MAN_OUTPUTS)
  add_custom_target(kvt_man_pages ALL DEPENDS ${KVT_MAN_OUTPUTS})
endif()

# The licence, where Debian keeps a package's copyright file.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The examples: Braille samples, sample table files and their expected outputs.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# Debian package. The version is the one on the usage screen, 1.00A, in Debian
# form: a letter after the number is a revision of 1.00, so "1.00a" sorts after
# 1.00 and before 1.01 (whereas "1.00~a" would sort before 1.00 as a pre-release).
set(CPACK_PACKAGE_NAME kvt)
set(CPACK_PACKAGE_VERSION 1.00a)
set(CPACK_PACKAGE_VENDOR "kvt developers")
set(CPACK_PACKAGE_CONTACT "kvt developers <kvt@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese Braille to print (kana text) translator")
set(CPACK_PACKAGE_INSTALL_DIRECTORY kvt)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME kvt)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "kvt developers <kvt@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds libkkc2 from the programs; its language model is data,
# which it cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libkkc-data")
# The Mozc engine runs the helper program of emacs-mozc-bin when it is there;
# without it, libkkc converts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "emacs-mozc-bin")
# The extended description, under the summary line above; CPack indents each
# line by one space in the control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "kvt reads a Japanese Braille document held as NABCC text (one ASCII
character per six-dot cell, one Braille line per text line, Shift-JIS)
and writes it in print: a full-width hiragana text file, a half-width
katakana text file, or a batch-input document for a Japanese word
processor (a text file with two binary side files). It translates kana,
voiced and contracted sounds, numbers, Latin, capital and Greek letters
and Braille symbols, and corrects the kana orthography that Braille
writes phonetically. Optional table files in the working directory add
symbol substitutions and words that keep the spelling of the Braille.
.
The package also contains hlb, which turns Braille editor files and
Unicode Braille text into the NABCC text that kvt reads.")

include(CPack)
