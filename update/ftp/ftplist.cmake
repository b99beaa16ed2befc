# The directory listing parser: pure text in, entries out (no sockets).
add_library(corvo_ftplist OBJECT ${CMAKE_CURRENT_LIST_DIR}/IdFTPList.cpp)
target_link_libraries(corvo_ftplist PUBLIC corvo_platform)
