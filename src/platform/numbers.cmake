# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(pelorin_logic PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/number_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/code_page.cpp
)
if(WIN32)
    target_sources(pelorin_logic PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/code_page_windows.cpp
        ${CMAKE_CURRENT_LIST_DIR}/short_date_windows.cpp
    )
    target_link_libraries(pelorin_logic PUBLIC normaliz) # NormalizeString, for the code page
else()
    target_sources(pelorin_logic PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/code_page_posix.cpp
        ${CMAKE_CURRENT_LIST_DIR}/short_date_posix.cpp
    )
endif()
