# Strict warnings for our own code. Generated code (slice2cpp, moc, soapcpp2)
# goes through tralvic_generated_sources() and is exempt.
add_library(tralvic_warnings INTERFACE)
target_compile_options(tralvic_warnings INTERFACE -Wall -Wextra -Wpedantic
  # Ice 3.7's C++98 mapping declares copy assignment without copy constructors
  # in its generated and public headers.
  -Wno-deprecated-copy
  # A unity batch includes the sources as headers: a test fixture in an
  # anonymous namespace would be reported as if a header declared it (GCC's
  # warning; clang has none of that name).
  $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)

# Links the warning set into a target of ours.
function(tralvic_strict target)
  target_link_libraries(${target} PRIVATE tralvic_warnings)
endfunction()
