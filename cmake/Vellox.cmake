# Helpers shared by every module's CMakeLists.

# Every test process runs in a fresh account of its own: an empty home and
# XDG folders made by the test's entry (testsupport/TestAccount.h) and
# removed after it. The tests of a run share one fixture, whose last step
# fails when a test wrote into the checkout or the program folder.
set(VELLOX_TEST_FIXTURE vellox_clean_run)

# vellox_add_gtest(<target> SOURCES <files...> [LIBS <libs...>] [QT] [ENV <VAR=value...>])
# A GoogleTest binary under the module's tests/ folder, registered with CTest
# test by test so that ctest runs them in parallel. QT marks a test that needs
# a QApplication (it runs on the offscreen platform, and a message box that
# nobody answers fails the test).
function(vellox_add_gtest target)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock vellox_testsupport ${ARG_LIBS})
  if(ARG_QT)
    target_link_libraries(${target} PRIVATE vellox_qt_test_main)
  else()
    target_link_libraries(${target} PRIVATE vellox_test_main)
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
    PROPERTIES ENVIRONMENT "${env}" FIXTURES_REQUIRED ${VELLOX_TEST_FIXTURE})
endfunction()

# vellox_add_test(NAME <name> COMMAND <program or target> [args...])
# A test that is not a GoogleTest binary, run in a fresh account by
# vellox-test-account.
function(vellox_add_test)
  cmake_parse_arguments(ARG "" "NAME" "COMMAND" ${ARGN})
  list(POP_FRONT ARG_COMMAND program)
  if(TARGET ${program})
    set(program "$<TARGET_FILE:${program}>")
  endif()
  add_test(NAME ${ARG_NAME} COMMAND vellox-test-account "${program}" ${ARG_COMMAND})
  set_tests_properties(${ARG_NAME} PROPERTIES FIXTURES_REQUIRED ${VELLOX_TEST_FIXTURE})
endfunction()

# vellox_shared_library(<target> <sources...>)
# A deliverable or stand-in shared library staged into the program folder.
function(vellox_shared_library target)
  add_library(${target} SHARED ${ARGN})
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${VELLOX_PROGRAM_DIR}"
    BUILD_RPATH "$ORIGIN")
endfunction()

# vellox_add_subdirectories(<dirs...>)
# Adds each folder of the list that has a CMakeLists.txt, so that a module
# joins the build by existing.
function(vellox_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# vellox_stage_directory(<target> <source folder> <folder in the program folder>)
# Copies a folder of data files (language files, help documents, models)
# into the program folder whenever one of them changes.
function(vellox_stage_directory target source dest)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${source}/*")
  set(outputs)
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel "${source}" "${f}")
    set(out "${VELLOX_PROGRAM_DIR}/${dest}/${rel}")
    add_custom_command(OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${f}" "${out}"
      DEPENDS "${f}" VERBATIM)
    list(APPEND outputs "${out}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
# vellox_stage_qt_translations(<target> <folder>)
# The translations a program loads for Chinese (ui/QtLanguage.h), staged into
# <folder>: Qt's own catalog with the catalogs it names (from Debian's
# qttranslations5-l10n), and the camera property page's.
find_program(LRELEASE_EXECUTABLE lrelease HINTS /usr/lib/qt5/bin REQUIRED)
set(VELLOX_QT_TRANSLATIONS "/usr/share/qt5/translations")
function(vellox_stage_qt_translations target folder)
  set(outputs)
  foreach(name IN ITEMS qt qtbase qtscript qtmultimedia qtxmlpatterns)
    set(from "${VELLOX_QT_TRANSLATIONS}/${name}_zh_CN.qm")
    add_custom_command(OUTPUT "${folder}/${name}_zh_CN.qm"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${from}" "${folder}/${name}_zh_CN.qm"
      DEPENDS "${from}" VERBATIM)
    list(APPEND outputs "${folder}/${name}_zh_CN.qm")
  endforeach()
  set(ts "${CMAKE_SOURCE_DIR}/platform/vx/booth/translations/vxbooth_zh_CN.ts")
  add_custom_command(OUTPUT "${folder}/vxbooth_zh_CN.qm"
    COMMAND ${LRELEASE_EXECUTABLE} -silent "${ts}" -qm "${folder}/vxbooth_zh_CN.qm"
    DEPENDS "${ts}" VERBATIM)
  list(APPEND outputs "${folder}/vxbooth_zh_CN.qm")
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

include(VelloxModel)
include(HeldOutFaces)
include(TrainingFaces)
