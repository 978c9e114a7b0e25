# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(pelorin_logic PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/marking.cpp
    ${CMAKE_CURRENT_LIST_DIR}/results_file.cpp
)
