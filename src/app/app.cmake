# The composition root; main.cpp itself is the executable's only source (see src/CMakeLists.txt).
if(NOT TARGET pelorin_screens)
    return()
endif()
target_sources(pelorin_screens PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/app.cpp
)
