# SPDX-License-Identifier: GPL-3.0-or-later
# The composition root; main.cpp itself is the executable's only source (see src/CMakeLists.txt).
target_sources(pelorin_screens PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/app.cpp
)
