target_sources(pelorin_logic PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/exam_oval.cpp
)
target_sources(pelorin_screens PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/label_buttons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_menu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
    ${PROJECT_SOURCE_DIR}/assets/pelorin.qrc
)
