# Included right after the tree's project() call by tools/fuzz/run.sh: the fuzz targets,
# linked with libFuzzer. The libraries they link are defined later by the tree itself.
add_executable(xml_fuzz ${CMAKE_CURRENT_LIST_DIR}/xml_fuzz.cpp)
target_compile_features(xml_fuzz PRIVATE cxx_std_20)
target_include_directories(xml_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(xml_fuzz PRIVATE kn_settings)
target_link_options(xml_fuzz PRIVATE -fsanitize=fuzzer)
