# The data-access window: owns the central and site connections.
add_library(corvo_aguarde OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/DataAccessWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataAccessWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/DBMemo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DBMemo.h
)
target_link_libraries(corvo_aguarde PUBLIC corvo_db corvo_script corvo_platform_ui Qt6::Widgets)
