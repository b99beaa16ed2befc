include(GoogleTest)

# corvo_add_test(NAME name [QT | OWN_MAIN] SOURCES ... LIBS ...)
# One GoogleTest program per area; each test case becomes a CTest test. QT
# programs get a main() that creates the QApplication (offscreen under CTest);
# OWN_MAIN programs bring their own main(). Every program gets the test
# support and the sanitizer settings of tests/support.
function(corvo_add_test)
  cmake_parse_arguments(T "QT;OWN_MAIN" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} corvo_test_sanitizer_options corvo_test_support)
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE corvo_qt_test_main)
  elseif(T_OWN_MAIN)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
