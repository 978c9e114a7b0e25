# SPDX-License-Identifier: GPL-3.0-or-later
# The data files: replacing a file safely, and the settings file's format on disk.
target_sources(pelorin_logic_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/data_file_test.cpp)
if(WIN32)
    target_sources(pelorin_logic_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/data_file_windows_test.cpp)
else()
    target_sources(pelorin_logic_tests PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/data_file_posix_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/registry_format_test.cpp
    )
endif()
