# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(pelorin_logic PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/exam_oval.cpp
)
if(NOT TARGET pelorin_screens)
    return()
endif()
target_sources(pelorin_screens PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/main_menu.cpp
)
