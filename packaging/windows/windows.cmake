# SPDX-License-Identifier: GPL-3.0-or-later
# What pelorin.exe carries for Windows: the icon, the version information and the manifest; and
# its per-user installer, built from installer.nsi with NSIS (target installer, part of all).
set(PELORIN_MAKER "Tumbleroot Studio")
set(PELORIN_ICO "${PROJECT_SOURCE_DIR}/assets/icons/pelorin.ico")
set(PELORIN_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/pelorin.manifest")
configure_file(${CMAKE_CURRENT_LIST_DIR}/pelorin.manifest "${PELORIN_MANIFEST}" @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/pelorin.rc.in "${CMAKE_CURRENT_BINARY_DIR}/pelorin.rc"
               @ONLY)
target_sources(pelorin PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/pelorin.rc")
set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/pelorin.rc" PROPERTIES
    OBJECT_DEPENDS "${PELORIN_ICO};${PELORIN_MANIFEST}")

set(PELORIN_SETUP "${CMAKE_BINARY_DIR}/pelorin-${PROJECT_VERSION}-setup.exe" CACHE INTERNAL "")
add_custom_command(OUTPUT "${PELORIN_SETUP}"
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/make_installer.sh $<TARGET_FILE:pelorin> ${CMAKE_STRIP}
            ${PROJECT_VERSION} ${PELORIN_ICO} ${PROJECT_SOURCE_DIR}/LICENSE
            ${CMAKE_CURRENT_LIST_DIR}/welcome.bmp ${CMAKE_CURRENT_BINARY_DIR}/installer
            "${PELORIN_SETUP}"
    DEPENDS pelorin ${CMAKE_CURRENT_LIST_DIR}/make_installer.sh
            ${CMAKE_CURRENT_LIST_DIR}/installer.nsi ${CMAKE_CURRENT_LIST_DIR}/welcome.bmp
            ${PELORIN_ICO} ${PROJECT_SOURCE_DIR}/LICENSE
    VERBATIM)
add_custom_target(installer ALL DEPENDS "${PELORIN_SETUP}")
