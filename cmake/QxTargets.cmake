# Shared target settings: warnings, precompiled Qt headers and test registration.

function(qx_setup_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
endfunction()

# Every library and test executable reuses one precompiled header per Qt flavour, built once
# by a small host library with the same warnings and definitions (so GCC accepts it everywhere),
# instead of a header of its own per target.
foreach(flavour core widgets)
  add_library(qx_pch_${flavour} STATIC ${CMAKE_CURRENT_LIST_DIR}/pch/pch_host.cpp)
  qx_setup_target(qx_pch_${flavour})
  if(flavour STREQUAL "widgets")
    target_link_libraries(qx_pch_${flavour} PRIVATE Qt6::Core Qt6::Sql Qt6::Widgets)
    target_precompile_headers(qx_pch_${flavour} PRIVATE <QtCore/QtCore> <QtSql/QtSql> <QtWidgets/QtWidgets>)
  else()
    target_link_libraries(qx_pch_${flavour} PRIVATE Qt6::Core Qt6::Sql)
    target_precompile_headers(qx_pch_${flavour} PRIVATE <QtCore/QtCore> <QtSql/QtSql>)
  endif()
endforeach()

function(qx_pch target flavour)
  target_precompile_headers(${target} REUSE_FROM qx_pch_${flavour})
endfunction()

# qx_add_test(NAME name SOURCES ... LIBS ... [WIDGETS])
function(qx_add_test)
  cmake_parse_arguments(T "WIDGETS" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  qx_setup_target(${T_NAME})
  if(T_WIDGETS)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Widgets Qt6::Test GTest::gtest)
    qx_pch(${T_NAME} widgets)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Core Qt6::Test GTest::gtest)
    qx_pch(${T_NAME} core)
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QX_SHARED_DIR=${CMAKE_SOURCE_DIR}/../shared;QX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
