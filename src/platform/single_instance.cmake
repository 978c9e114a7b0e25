# SPDX-License-Identifier: GPL-3.0-or-later
if(NOT TARGET pelorin_screens)
    return()
endif()
target_sources(pelorin_screens PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/knock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
)
if(WIN32)
    target_link_libraries(pelorin_screens PUBLIC Qt6::Network)  # named pipes, through QLocalServer
endif()
