# SPDX-License-Identifier: GPL-3.0-or-later
if(NOT TARGET pelorin_screens)
    return()
endif()
target_sources(pelorin_screens PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/accessibility.cpp
    ${CMAKE_CURRENT_LIST_DIR}/classic_palette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/label_buttons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/placement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtime.cpp
    ${CMAKE_CURRENT_LIST_DIR}/virtual_keys.cpp
    ${PROJECT_SOURCE_DIR}/assets/pelorin.qrc
)
