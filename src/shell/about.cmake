# SPDX-License-Identifier: GPL-3.0-or-later
if(NOT TARGET pelorin_screens)
    return()
endif()
target_sources(pelorin_screens PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/about_box.cpp
)
