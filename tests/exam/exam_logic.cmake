# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(pelorin_logic_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/marking_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/results_file_test.cpp
)
if(NOT WIN32)
    target_sources(pelorin_logic_tests PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/results_file_posix_test.cpp)
endif()
