# The data-access window: owns the central and site connections.
add_library(corvo_aguarde OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/DataAccessWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataAccessWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/DBMemo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DBMemo.h
)
target_link_libraries(corvo_aguarde PUBLIC corvo_script corvo_db corvo_platform_ui corvo_platform Qt6::Widgets)
