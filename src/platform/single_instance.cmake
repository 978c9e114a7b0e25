# SPDX-License-Identifier: GPL-3.0-or-later
# The single instance and its knock: what every system shares, then one file per system, as
# Qt's own lock file is built (qlockfile.cpp with qlockfile_unix.cpp or qlockfile_win.cpp).
if(NOT TARGET pelorin_screens)
    return()
endif()
target_sources(pelorin_screens PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/knock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
)
if(WIN32)
    target_sources(pelorin_screens PRIVATE ${CMAKE_CURRENT_LIST_DIR}/single_instance_windows.cpp)
else()
    target_sources(pelorin_screens PRIVATE ${CMAKE_CURRENT_LIST_DIR}/single_instance_posix.cpp)
endif()
target_link_libraries(pelorin_screens PRIVATE Qt6::Network) # the knock, through QLocalServer
