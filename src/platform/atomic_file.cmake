target_sources(pelorin_logic PRIVATE ${CMAKE_CURRENT_LIST_DIR}/atomic_file.cpp)
