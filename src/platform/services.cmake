# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(pelorin_logic PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/random_source.cpp
)
if(NOT TARGET pelorin_screens)
    return()
endif()
target_sources(pelorin_screens PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/qt_clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_services.cpp
)
