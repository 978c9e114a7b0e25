# SPDX-License-Identifier: GPL-3.0-or-later
# The data file: the save in data_file.cpp, each system's steps in a file of its own.
target_sources(pelorin_logic PRIVATE ${CMAKE_CURRENT_LIST_DIR}/data_file.cpp)
if(WIN32)
    target_sources(pelorin_logic PRIVATE ${CMAKE_CURRENT_LIST_DIR}/data_file_windows.cpp)
else()
    target_sources(pelorin_logic PRIVATE ${CMAKE_CURRENT_LIST_DIR}/data_file_posix.cpp)
endif()
