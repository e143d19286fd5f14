# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules (programs, manual pages, examples, the library and its
# development files, the Python module) and the Debian packages.
# `cmake --install BUILD --prefix DIR` installs under DIR; `cpack -G DEB` in the
# build directory (or `make deb`) packages the same files under /usr, split as
# Debian splits a library: each install component below is one package.
#   programs     kvt          the programs, their manual pages, the examples
#   library      libkvt1      libkvt.so.1
#   development  libkvt-dev   the header, libkvt.so, libkvt.a, kvt.pc, the
#                             CMake package configuration
#   python       python3-kvt  the Python module
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS kvt hlb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

install(TARGETS kvt_shared EXPORT kvtTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
                NAMELINK_COMPONENT development)
# The libkkc engine's module, which the library and the programs load.
install(TARGETS kvt_kkc LIBRARY DESTINATION ${KVT_MODULE_DIR} COMPONENT library)
install(TARGETS kvt_static EXPORT kvtTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/include/kvt/kvt.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kvt COMPONENT development)
# find_package(kvt): the targets kvt::kvt (shared) and kvt::kvt_static.
set(KVT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kvt)
install(EXPORT kvtTargets NAMESPACE kvt:: DESTINATION ${KVT_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kvtConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/kvtConfig.cmake
                              INSTALL_DESTINATION ${KVT_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kvtConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kvtConfig.cmake ${PROJECT_BINARY_DIR}/kvtConfigVersion.cmake
        DESTINATION ${KVT_CMAKE_DIR} COMPONENT development)
# pkg-config: the file names its folders from where it lies, so that it holds
# for any installation prefix.
file(RELATIVE_PATH KVT_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/kvt.pc.in ${PROJECT_BINARY_DIR}/kvt.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kvt.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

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
    install(FILES ${output} DESTINATION ${destination} COMPONENT programs)
  else()
    install(FILES ${source} DESTINATION ${destination} COMPONENT programs)
  endif()
endforeach()
if(KVT_MAN_OUTPUTS)
  add_custom_target(kvt_man_pages ALL DEPENDS ${KVT_MAN_OUTPUTS})
endif()

# The licence, where Debian keeps each package's copyright file.
set(KVT_PACKAGES "programs|kvt" "library|libkvt1" "development|libkvt-dev" "python|python3-kvt")
foreach(entry IN LISTS KVT_PACKAGES)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 component)
  list(GET entry 1 package)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/copyright
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

# The examples: Braille samples, sample table files and their expected outputs.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        COMPONENT programs)

# Debian package. The version is the one on the usage screen, 1.00A, in Debian
# form: a letter after the number is a revision of 1.00, so "1.00a" sorts after
# 1.00 and before 1.01 (whereas "1.00~a" would sort before 1.00 as a pre-release).
set(CPACK_PACKAGE_NAME kvt)
set(CPACK_PACKAGE_VERSION 1.00a)
set(CPACK_PACKAGE_VENDOR "kvt developers")
set(CPACK_PACKAGE_CONTACT "kvt developers <kvt@localhost>")
# Each package's description begins with its own summary line, so CPack's
# one summary for all (which it would put before each) is left unset.
set(KVT_SUMMARY "Japanese Braille to print (kana text) translator")
set(CPACK_PACKAGE_INSTALL_DIRECTORY kvt)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "kvt developers <kvt@localhost>")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# One package per component.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs library development)
if(TARGET kvt_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps looks for libkvt.so.1, which the Python module links, in the
# build tree; libkvt1's shlibs file tells other packages' builds who provides it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

# The programs. They are linked with the layers themselves (the command line's
# layer sits above the library), not with libkvt1, but load the libkkc
# engine's module from it; dpkg-shlibdeps finds libkkc2 from that module, and
# libkkc's language model is data, which it cannot see.
set(KVT_LIBRARY_DEPENDENCY "libkvt${KVT_SOVERSION} (= ${CPACK_PACKAGE_VERSION})")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME kvt)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "${KVT_LIBRARY_DEPENDENCY}, libkkc-data")
# The Mozc engine runs the helper program of emacs-mozc-bin when it is there;
# without it, libkkc converts.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "emacs-mozc-bin")
# The extended description, under the summary line; CPack indents each line by
# one space in the control file.
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
    "${KVT_SUMMARY}
kvt reads a Japanese Braille document held as NABCC text (one ASCII
character per six-dot cell, one Braille line per text line, Shift-JIS)
and writes it in print: a full-width hiragana text file, a half-width
katakana text file, or a batch-input document for a Japanese word
processor (a text file with two binary side files). It translates kana,
voiced and contracted sounds, numbers, Latin, capital and Greek letters
and Braille symbols, and corrects the kana orthography that Braille
writes phonetically. Optional table files in the working directory add
symbol substitutions, words that keep the spelling of the Braille, and
the names and terms of a document for its kanji-kana print.
.
The package also contains hlb, which turns Braille editor files and
Unicode Braille text into the NABCC text that kvt reads.")

set(KVT_LIBRARY_ABOUT
    "kvt translates a Japanese Braille document held as NABCC text (one
ASCII character per six-dot cell) into print: hiragana text, half-width
katakana text or a batch-input document for a Japanese word processor.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libkvt${KVT_SOVERSION})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "libkkc-data")
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
    "Japanese Braille to print translation library
${KVT_LIBRARY_ABOUT}
.
This package contains the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkvt-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The static library loads the libkkc engine's module of libkvt1 too.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${KVT_LIBRARY_DEPENDENCY}")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "Japanese Braille to print translation library (development files)
${KVT_LIBRARY_ABOUT}
.
This package contains the header, the static library, and the pkg-config
and CMake package configuration files.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-kvt)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
# The module is built for one minor version of Python. dpkg-shlibdeps takes
# libkvt.so.1 from the build tree for the module's own, so the dependency on
# libkvt1 is named here.
if(TARGET kvt_python)
  math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "${KVT_LIBRARY_DEPENDENCY}, python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), python3 (<< ${Python3_VERSION_MAJOR}.${next_minor})")
endif()
set(CPACK_COMPONENT_PYTHON_DESCRIPTION
    "Japanese Braille to print translation (Python 3 module)
${KVT_LIBRARY_ABOUT}
.
This package contains the Python 3 module kvt.")

include(CPack)
