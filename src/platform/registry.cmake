# SPDX-License-Identifier: GPL-3.0-or-later
# The settings file store is the registry off Windows; on Windows the screens' tests use it too.
target_sources(pelorin_logic PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/registry_encoding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registry_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registry_format.cpp
)
if(WIN32)
    target_sources(pelorin_logic PRIVATE ${CMAKE_CURRENT_LIST_DIR}/registry_windows.cpp)
    target_link_libraries(pelorin_logic PUBLIC advapi32)
else()
    target_sources(pelorin_logic PRIVATE ${CMAKE_CURRENT_LIST_DIR}/registry_posix.cpp)
endif()
