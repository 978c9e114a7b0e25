# SPDX-License-Identifier: GPL-3.0-or-later
# What pelorin.exe carries for Windows: the icon, the version information and the manifest.
# The installer is built from installer.nsi by tools/windows-installer.sh.
set(PELORIN_MAKER "Tumbleroot Studio")
set(PELORIN_ICO "${PROJECT_SOURCE_DIR}/assets/icons/pelorin.ico")
set(PELORIN_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/pelorin.manifest")
configure_file(${CMAKE_CURRENT_LIST_DIR}/pelorin.manifest "${PELORIN_MANIFEST}" @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/pelorin.rc.in "${CMAKE_CURRENT_BINARY_DIR}/pelorin.rc"
               @ONLY)
target_sources(pelorin PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/pelorin.rc")
set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/pelorin.rc" PROPERTIES
    OBJECT_DEPENDS "${PELORIN_ICO};${PELORIN_MANIFEST}")
