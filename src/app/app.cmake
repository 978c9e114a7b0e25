# SPDX-License-Identifier: GPL-3.0-or-later
# The composition root; main.cpp itself is the executable's only source (see src/CMakeLists.txt).
if(NOT TARGET pelorin_screens)
    return()
endif()
target_sources(pelorin_screens PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_program.cpp
)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    PELORIN_VERSION="${PROJECT_VERSION}" PELORIN_APP_ID="${PELORIN_APP_ID}")
