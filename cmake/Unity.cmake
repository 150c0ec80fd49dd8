# Unity builds: each target's sources are compiled in batches of eight, so that
# the heavy headers (Qt, Ice, the generated interfaces, GoogleTest) are read
# once a batch. Three rules keep the batches sound:
# - A source that includes X11 headers is compiled on its own: Xlib's macros
#   (None, Bool, Status, True, KeyPress, ...) would break the Qt and GoogleTest
#   headers of the sources after it.
# - A source with a tr() of its own (its translation context, for lupdate) is
#   compiled on its own too: the forms' sources each have one.
#   tralvic_unity_exclusions() finds both kinds.
# - Helpers in anonymous namespaces and static functions of one target carry
#   names that differ between its sources. Where that cannot be, mark the source
#   with set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON).
# Precompiled headers were measured as well: with g++ 12 they made units slower.
option(TRALVIC_UNITY "Compile each target's sources in batches (unity build)" ON)
if(TRALVIC_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

function(_tralvic_targets_below dir out_var)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _tralvic_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out_var} ${targets} PARENT_SCOPE)
endfunction()

# Runs once every target exists (deferred to the end of the top folder).
function(tralvic_unity_exclusions)
  _tralvic_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT unity)
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
        continue()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
      if(NOT EXISTS ${path})
        continue()
      endif()
      file(STRINGS ${path} alone LIMIT_COUNT 1
        REGEX "^([ \t]*#[ \t]*include[ \t]*<X11/|QString tr\\(const char)")
      if(alone)
        set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
if(TRALVIC_UNITY)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tralvic_unity_exclusions)
endif()
