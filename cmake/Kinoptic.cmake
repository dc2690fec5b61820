# kn_library(NAME DIR [DEPS ...]): a static library from every .cpp below DIR.
# Sources are globbed so adding a class pair needs no edit here. A subfolder with a
# CMakeLists.txt of its own builds a library of its own (video/gui above the toolkit), so its
# sources are left out here.
function(kn_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  file(GLOB_RECURSE lists RELATIVE ${dir} ${dir}/CMakeLists.txt)
  foreach(lists_file ${lists})
    get_filename_component(sub ${lists_file} DIRECTORY)
    if(sub)
      list(FILTER srcs EXCLUDE REGEX "^${dir}/${sub}/")
    endif()
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
  else()
    add_library(${name} INTERFACE)
  endif()
  if(ARGN)
    if(srcs)
      target_link_libraries(${name} PUBLIC ${ARGN})
    else()
      target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
  endif()
endfunction()

# kn_test(NAME SOURCES... LIBS ...): one GoogleTest program registered with CTest.
function(kn_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${T_PROPERTIES})
endfunction()

# kn_bench(NAME SOURCES... LIBS ...): one Google Benchmark program (not run by CTest).
function(kn_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
endfunction()
