# Helpers shared by every module's CMakeLists.

# vellox_add_gtest(<target> SOURCES <files...> [LIBS <libs...>] [QT])
# A GoogleTest binary under the module's tests/ folder, registered with CTest
# test by test so that ctest runs them in parallel. QT marks a test that needs
# a QApplication (it runs on the offscreen platform).
function(vellox_add_gtest target)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock vellox_testsupport ${ARG_LIBS})
  if(NOT ARG_QT)
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  # Test binaries stay beside their module's build folder; they reach the
  # program folder's libraries through an rpath.
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    BUILD_RPATH "${VELLOX_PROGRAM_DIR}")
  set(env "QT_QPA_PLATFORM=offscreen" ${ARG_ENV})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES ENVIRONMENT "${env}")
endfunction()

# vellox_shared_library(<target> <sources...>)
# A deliverable or stand-in shared library staged into the program folder.
function(vellox_shared_library target)
  add_library(${target} SHARED ${ARGN})
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${VELLOX_PROGRAM_DIR}"
    BUILD_RPATH "$ORIGIN")
endfunction()
