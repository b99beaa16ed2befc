include(GoogleTest)

# corvo_add_test(NAME name [QT] SOURCES ... LIBS ...)
# One GoogleTest program per area; each test case becomes a CTest test. QT
# programs get a main() that creates the QApplication (offscreen under CTest).
function(corvo_add_test)
  cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} corvo_qt_test_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} corvo_test_support GTest::gtest_main)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
