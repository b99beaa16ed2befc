# The SQL script runner: the statement splitter and the executor that runs
# the statements through the database layer; the synchronization run that
# applies the central database's released scripts with it, and the database
# components of the data-access window that it works on.
add_library(corvo_script OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/IBSQLParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptSync.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataAccessComponents.cpp)
target_link_libraries(corvo_script PUBLIC corvo_db corvo_platform)
