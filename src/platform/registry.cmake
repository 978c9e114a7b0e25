# SPDX-License-Identifier: GPL-3.0-or-later
if(WIN32)
    target_sources(pelorin_logic PRIVATE ${CMAKE_CURRENT_LIST_DIR}/registry_windows.cpp)
    target_link_libraries(pelorin_logic PUBLIC advapi32)
else()
    target_sources(pelorin_logic PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/registry_file.cpp
        ${CMAKE_CURRENT_LIST_DIR}/registry_format.cpp
    )
endif()
