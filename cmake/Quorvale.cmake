# Build helpers shared by every folder: one library per folder of src/,
# two test executables per folder of tests/ (plain and database tests).

# No precompiled headers: with GCC a Qt header image of 140 MB costs every file
# more to load than it saves (a clean build took twice the CPU time with one).
# Each library compiles in batches of its files: the Qt headers are read once
# per batch instead of once per file, which took most of a clean build's time.
# Sixteen files a batch built quickest on two cores (eight and thirty-two were
# slower: more header reading, or too few batches to share the cores).
set(CMAKE_UNITY_BUILD ON CACHE BOOL "compile each library's files in batches")
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16 CACHE STRING "files per batch")

find_program(QV_CCACHE ccache)
if(QV_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QV_CCACHE})
endif()

find_program(QV_LLD ld.lld)
if(QV_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Window configurations are aggregates whose members have defaults: leaving
# those out is the point, not a slip.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
# CI builds with warnings as errors, so that none creeps in unseen.
option(QV_WERROR "treat compiler warnings as errors" OFF)
if(QV_WERROR)
  add_compile_options(-Werror)
endif()

# CI's second build: the whole suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, undefined behaviour failing the test that ran into it.
option(QV_SANITIZE "build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(QV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# Each test's time limit, which only a hang should reach: a test's own waits
# end in far less (tests/support/hang.h), and a busy machine runs a test
# several times slower than a quiet one. Under the sanitizers the tests run
# about three times slower again.
set(QV_TEST_TIMEOUT 300)
if(QV_SANITIZE)
  set(QV_TEST_TIMEOUT 900)
endif()

# The quick build links its libraries shared: test programs each carrying the
# whole system took over 5 GB of disk and most of the link time.
# The program the users run stays one self-contained binary.
if(CMAKE_BUILD_TYPE STREQUAL "Quick")
  set(QV_LIBRARY_TYPE SHARED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  set(QV_LIBRARY_TYPE STATIC)
endif()

# qv_batch_mocs(target) : the moc output of a target's classes is compiled in
# one of its batches, not in a file of its own: otherwise each library read the
# Qt headers once more for its moc output alone, a twelfth of a clean build.
function(qv_batch_mocs target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  get_target_property(dir ${target} BINARY_DIR)
  set(mocs ${dir}/${target}_autogen/mocs_compilation.cpp)
  set(batched ${dir}/${target}_mocs.cpp)
  file(CONFIGURE OUTPUT ${batched} CONTENT "#include \"${mocs}\"\n")
  set_source_files_properties(${mocs} DIRECTORY ${dir} PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties(${batched} DIRECTORY ${dir} PROPERTIES SKIP_AUTOGEN ON)
  target_sources(${target} PRIVATE ${batched})
endfunction()

# Every library links the same Qt modules, but for those that need Qt's core
# alone (qv_library's CORE_ONLY): they cannot reach a widget even by mistake.
add_library(qv_qt_core INTERFACE)
target_link_libraries(qv_qt_core INTERFACE Qt6::Core)
target_include_directories(qv_qt_core INTERFACE ${PROJECT_SOURCE_DIR}/src)
add_library(qv_qt INTERFACE)
target_link_libraries(qv_qt INTERFACE qv_qt_core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::PrintSupport Qt6::Network)

# The folders of src/ (and tests/), lower layers first; each folder is one
# library and includes only from the folders before it.
set(QV_FOLDERS
    core platform/progress platform/files platform/db platform/printer platform/report platform/ui
    platform/reportwindow platform/charts platform/mail platform/net platform/media
    printing settingsdata shell settings cashregister members staff catalogue receipts
    shop memberstatus gateway reversals classes finance reports followup frame)

# Folders left out of this build tree (a folder under construction elsewhere).
set(QV_SKIP_FOLDERS "" CACHE STRING "folders of src/ and tests/ to leave out of this build")
list(REMOVE_ITEM QV_FOLDERS ${QV_SKIP_FOLDERS})

# qv_library(<name> [CORE_ONLY] [DEPS lib...]) : the library of the .cpp/.h
# files of the current folder; CORE_ONLY links Qt's core module alone.
function(qv_library name)
  cmake_parse_arguments(ARG "CORE_ONLY" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} ${QV_LIBRARY_TYPE} ${srcs})
  if(ARG_CORE_ONLY)
    target_link_libraries(${name} PUBLIC qv_qt_core ${ARG_DEPS})
  else()
    target_link_libraries(${name} PUBLIC qv_qt ${ARG_DEPS})
  endif()
  # The folder's menu entries and rights, read at start-up as :/functions/<folder>.json.
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/functions.json)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set_source_files_properties(functions.json PROPERTIES QT_RESOURCE_ALIAS ${folder}.json)
    qt_add_resources(${name} ${name}_functions PREFIX /functions FILES functions.json)
  endif()
  qv_batch_mocs(${name})
  set_property(GLOBAL APPEND PROPERTY QV_LIBRARIES ${name})
endfunction()

# qv_tests(DEPS lib...) : the *_test.cpp files of the current folder make one
# executable, test_<folder>, and its *_dbtest.cpp files another,
# test_<folder>_db, each compiled in batches like the libraries. CTest still
# runs each file on its own (QV_TEST_FILE picks its tests), a *_dbtest file
# once per database engine.
function(qv_tests)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "." prefix "${rel}")
  string(REPLACE "/" "_" stem "${rel}")
  foreach(kind test dbtest)
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_${kind}.cpp)
    if(NOT files)
      continue()
    endif()
    set(exe test_${stem})
    if(kind STREQUAL "dbtest")
      set(exe test_${stem}_db)
    endif()
    add_executable(${exe} ${files})
    set_target_properties(${exe} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${exe} PRIVATE qv_testsupport ${ARG_DEPS})
    # Readable QString, QDate and QVariant values in failure messages. A test
    # class built on its file's own fixture is no linkage slip when the files
    # are compiled together.
    target_compile_options(${exe} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/printers.h)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
    endif()
    foreach(file ${files})
      get_filename_component(base ${file} NAME_WE)
      string(REGEX REPLACE "_(db)?test$" "" short "${base}")
      get_filename_component(name ${file} NAME)
      if(kind STREQUAL "dbtest")
        foreach(engine sqlite postgresql)
          add_test(NAME ${prefix}.${short}.${engine} COMMAND ${exe})
          set_tests_properties(${prefix}.${short}.${engine} PROPERTIES
            ENVIRONMENT "QV_TEST_FILE=${name};QV_TEST_ENGINE=${engine};QT_QPA_PLATFORM=offscreen"
            SKIP_RETURN_CODE 77 TIMEOUT ${QV_TEST_TIMEOUT})
        endforeach()
      else()
        add_test(NAME ${prefix}.${short} COMMAND ${exe})
        set_tests_properties(${prefix}.${short} PROPERTIES
          ENVIRONMENT "QV_TEST_FILE=${name};QT_QPA_PLATFORM=offscreen" TIMEOUT ${QV_TEST_TIMEOUT})
      endif()
    endforeach()
  endforeach()
endfunction()
