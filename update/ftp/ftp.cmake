# The connection layer and the FTP client (BSD sockets, no networking library).
add_library(corvo_ftp OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/IdComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IdRFCReply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IdStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IdIOHandlerSocket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IdTCPConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IdTCPClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IdSimpleServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IdFTP.cpp)
# The client parses its directory listings with the listing parser.
target_link_libraries(corvo_ftp PUBLIC corvo_ftplist corvo_platform)
