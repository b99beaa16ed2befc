# Database access: the Firebird client binding, the local and central
# connections, alias lookup and the scrambled-text rule. No Qt.
add_library(corvo_db OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/FbClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBDatabase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBSQL.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBQuery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AliasParam.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Unscramble.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CentralDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirebirdCentralDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CentralDatabase.cpp
)
target_link_libraries(corvo_db PUBLIC corvo_platform ${CMAKE_DL_LIBS})
