# Database access: the Firebird and MySQL client bindings, the local and central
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
  ${CMAKE_CURRENT_LIST_DIR}/MySqlClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MySqlCentralDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CentralDatabase.cpp
)
target_link_libraries(corvo_db PUBLIC corvo_platform ${CMAKE_DL_LIBS})
# The MySQL client library is loaded at run time; only its declarations are
# needed here (libmariadb-dev).
find_path(CORVO_MARIADB_INCLUDE_DIR mysql.h PATH_SUFFIXES mariadb REQUIRED)
target_include_directories(corvo_db SYSTEM PUBLIC ${CORVO_MARIADB_INCLUDE_DIR})
